#pragma once

#include "services/generic/remote_config.h"

#include <QCoro/QCoroTask>

#include <memory>

class RemoteConfigClient;

// Reads the published store build numbers and the mandatory-update flag. `init` takes over the
// client, sets its fetch settings and registers the defaults; fetch failures leave the active
// values in force and are only logged. UI thread; owned by the registry.
class RemoteConfigService final
{
public:
    explicit RemoteConfigService(std::unique_ptr<RemoteConfigClient> client);
    ~RemoteConfigService();

    // Throws std::logic_error when called a second time.
    QCoro::Task<> init();
    // Fetches and activates; never throws.
    QCoro::Task<> fetchLatest();
    // The active values (the defaults until a fetch was activated); unset or non-decimal
    // integers read as 0, an unset flag as false.
    RemoteConfig getLatest() const;

    static constexpr int defaultVersionCode = 2214;

private:
    std::unique_ptr<RemoteConfigClient> pending_;
    std::unique_ptr<RemoteConfigClient> client_;
};
