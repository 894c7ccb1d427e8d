#pragma once

#include <QString>

// The values the maker publishes: the latest store build number per platform and whether the
// update is mandatory.
struct RemoteConfig {
    int androidStoreVersionCode = 0;
    int iosStoreVersionCode = 0;
    int macosStoreVersionCode = 0;
    int windowsStoreVersionCode = 0;
    bool isUpdateMandatory = false;

    bool operator==(const RemoteConfig&) const = default;
    QString toString() const;
};

size_t qHash(const RemoteConfig& config, size_t seed = 0);
