/*
 * Adds to one registry an adapter for each stored record kind; each adapter is constructed from
 * its type and carries its own type id.
 */
#include "features/main/data/local/models/db_adapters.h"

#include "features/main/data/local/box/box_adapter_registry.h"
#include "features/main/data/local/models/assignment_db.h"
#include "features/main/data/local/models/assignment_sync_db.h"
#include "features/main/data/local/models/athlete_db.h"
#include "features/main/data/local/models/firmware_info_db.h"
#include "features/main/data/local/models/tag_db.h"
#include "features/main/data/local/models/upload_db.h"
#include "features/main/data/local/models/user_credentials_db.h"
#include "features/main/data/local/models/user_db.h"

void registerDbAdapters(BoxAdapterRegistry& registry)
{
    registry.add<UserCredentialsDbAdapter>();
    registry.add<AthleteDbAdapter>();
    // TagDb has no box of its own but is still registered, because AthleteDb keeps its tags as
    // TagDb record values in field 4.
    registry.add<TagDbAdapter>();
    registry.add<UserDbAdapter>();
    registry.add<AssignmentDbAdapter>();
    registry.add<UploadDbAdapter>();
    registry.add<FirmwareInfoDbAdapter>();
    registry.add<AssignmentSyncDbAdapter>();
}
