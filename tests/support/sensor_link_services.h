#pragma once

#include "features/common/data/local/app_info_store.h"
#include "services/generic/file_storage_service.h"
#include "start/service_registry.h"
#include "support/fake_clock.h"

#include <QTemporaryDir>

#include <memory>

// What the sensor link needs around it, on throwaway files: a fake clock, the registry holding a
// FileStorageService, and the preferences. Call initServices() before use.
struct SensorLinkServices {
    void initServices()
    {
        files.init();
        appInfo.init();
    }

    FakeClock clock;
    ServiceRegistry registry{clock};
    QTemporaryDir prefsDir;
    AppInfoStore appInfo{prefsDir.filePath("preferences.ini")};
    FileStorageService& files = registry.add(std::make_unique<FileStorageService>());
};
