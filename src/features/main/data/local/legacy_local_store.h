#pragma once

#include "features/main/models/legacy_data.h"

// Reader of the data that an earlier generation of the app kept outside the boxes. The desktop
// app never had such data, so it always answers with no legacy data. UI thread; owned by the
// service registry.
class LegacyLocalStore final
{
public:
    // Completes at once.
    void init();
    LegacyData getData() const;
};
