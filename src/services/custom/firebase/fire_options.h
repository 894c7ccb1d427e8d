#pragma once

#include <QString>

// The cloud project this build talks to. Base URLs have no trailing slash; an empty
// `installationsUrl` means the installation id is generated and kept locally.
struct FireOptions {
    QString projectId;
    QString apiKey;
    QString appId;
    QString documentStoreBaseUrl;
    QString remoteConfigUrl;
    QString installationsUrl;

    bool operator==(const FireOptions&) const = default;
    // The API key is left out: it never appears in a log line.
    QString toString() const;

    // The options of this build (build settings with their environment overrides).
    static FireOptions fromBuildSettings();
};

size_t qHash(const FireOptions& options, size_t seed = 0);
