/*
 * Registers adapters under a type id and a record type and looks them up either way. byId_ holds
 * the shared ownership, and byType_ keeps a raw pointer to the same adapter, alive while byId_
 * holds it. Unknown lookups give nullptr.
 */
#include "features/main/data/local/box/box_adapter_registry.h"

#include "features/main/data/local/box/box_error.h"

void BoxAdapterRegistry::add(std::shared_ptr<const BoxAdapterBase> adapter)
{
    const int id = adapter->typeId();
    // All checks run before either map changes, so a refused adapter leaves the registry as it
    // was.
    if (id < 0 || id > maxTypeId)
        throw BoxError("Type id " + std::to_string(id) + " is outside 0 to 223");
    if (byId_.contains(id))
        throw BoxError("Type id " + std::to_string(id) + " is already registered");
    if (byType_.contains(adapter->recordType()))
        throw BoxError("A record kind is registered twice (type id " + std::to_string(id) + ")");
    // byType_ is filled before the move, because adapter is empty afterwards.
    byType_[adapter->recordType()] = adapter.get();
    byId_[id] = std::move(adapter);
}

const BoxAdapterBase* BoxAdapterRegistry::byTypeId(int typeId) const
{
    const auto it = byId_.find(typeId);
    return it == byId_.end() ? nullptr : it->second.get();
}

const BoxAdapterBase* BoxAdapterRegistry::byType(std::type_index type) const
{
    const auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}
