#pragma once

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "features/common/data/local/app_info_store.h"
#include "features/main/data/remote/credentials_store.h"
#include "features/main/data/remote/remote_data_store.h"
#include "features/main/data/remote/sign_out_hook.h"
#include "services/generic/clock.h"
#include "services/generic/crash/crash_service.h"
#include "start/service_registry.h"
#include "support/fake_cloud.h"
#include "support/recording_messenger_host.h"
#include "support/recording_navigator_host.h"

#include <QJsonObject>
#include <QTemporaryDir>

// Credentials held in memory, counting the saves.
class MemoryCredentialsStore final : public CredentialsStore
{
public:
    std::optional<UserCredentials> getUserCredentials() const override { return value; }
    void saveUserCredentials(const UserCredentials& credentials) override
    {
        value = credentials;
        ++saveCount;
    }
    std::optional<UserCredentials> value;
    int saveCount = 0;
};

// Signs out by forgetting the credentials; counts the calls; can be made to fail.
class RecordingSignOut final : public SignOutHook
{
public:
    explicit RecordingSignOut(MemoryCredentialsStore& credentials) : credentials_(credentials) {}
    QCoro::Task<> call() override;
    int calls = 0;
    bool fail = false;

private:
    MemoryCredentialsStore& credentials_;
};

// A RemoteDataStore wired to a started FakeCloud (default REST routes installed, environment
// pointed at it), in-memory credentials, recording navigator and messenger hosts, a crash service
// that writes its reports into a temporary directory, and a switchable reachability answer.
class RemoteDataStoreHarness
{
public:
    explicit RemoteDataStoreHarness(Clock& clock);
    ~RemoteDataStoreHarness();

    // Builds the store (reads the build settings and the file-logging switch now), with the
    // in-memory credentials or with `credentialStore`.
    RemoteDataStore& build();
    RemoteDataStore& build(CredentialsStore& credentialStore);
    // Signs the account in on the cloud and stores its credentials, as after a sign-in.
    UserCredentials signedIn();
    // The crash reports written so far, oldest first.
    QList<QJsonObject> crashReports() const;

    Clock& clock;
    QTemporaryDir dir;
    FakeCloud cloud;
    AppInfoStore appInfo;
    CrashService crash;
    ServiceRegistry registry;
    AppNavigator navigator;
    AppMessenger messenger;
    RecordingNavigatorHost navigatorHost;
    RecordingMessengerHost messengerHost;
    MemoryCredentialsStore credentials;
    RecordingSignOut signOut;
    bool online = true;
    UploadSourceDevice device{QStringLiteral("Model X1"), QStringLiteral("Debian 12")};
    std::unique_ptr<RemoteDataStore> store;
};
