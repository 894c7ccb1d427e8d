#include "features/main/data/local/legacy_local_store.h"

// The earlier data only ever existed on mobile platforms; there is nothing to open here.
void LegacyLocalStore::init() {}

LegacyData LegacyLocalStore::getData() const
{
    return LegacyData::empty();
}
