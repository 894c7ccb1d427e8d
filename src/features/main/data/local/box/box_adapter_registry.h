#pragma once

#include "features/main/data/local/box/box_adapter.h"

#include <map>
#include <memory>
#include <typeindex>

// The record kinds one store knows, by type id (0 to 223) and by C++ type. Owned by its store.
class BoxAdapterRegistry final
{
public:
    static constexpr int maxTypeId = 223;

    // Throws BoxError for a type id outside 0..223, or a type id or record type already taken.
    void add(std::shared_ptr<const BoxAdapterBase> adapter);
    template <typename Adapter> void add() { add(std::make_shared<const Adapter>()); }

    const BoxAdapterBase* byTypeId(int typeId) const;
    const BoxAdapterBase* byType(std::type_index type) const;

private:
    std::map<int, std::shared_ptr<const BoxAdapterBase>> byId_;
    std::map<std::type_index, const BoxAdapterBase*> byType_;
};
