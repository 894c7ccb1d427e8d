/*
 * Builds a RemoteDataStore for tests against a started fake cloud, with in-memory credentials, a
 * recording sign-out hook and recording navigator and messenger hosts. The constructor starts the
 * cloud and attaches the hosts. build() gathers the store's services from the harness's fields,
 * and its lambdas read `online` and `device` on each call, so later changes to those fields reach
 * the store. signedIn() fills the same in-memory credentials that the recording sign-out clears,
 * and crashReports() reads back what the crash service wrote under the temporary directory.
 */
#include "support/remote_data_store_harness.h"

#include "features/main/data/remote/auth_interceptor.h"
#include "features/main/data/remote/jwt.h"

#include <QDir>
#include <QJsonDocument>

#include <stdexcept>

// The call is counted before the failure check, so a failed sign-out still shows in `calls`; only
// a call that does not fail forgets the credentials.
QCoro::Task<> RecordingSignOut::call()
{
    ++calls;
    if (fail)
        throw std::runtime_error("sign-out failed");
    credentials_.value.reset();
    co_return;
}

namespace
{

// The lambda in build() calls this on each request, so the result copies the harness's `device` as
// it stands at that moment.
QCoro::Task<UploadSourceDevice> deviceInfoOf(const UploadSourceDevice* device)
{
    co_return *device;
}

} // namespace

RemoteDataStoreHarness::RemoteDataStoreHarness(Clock& clock_)
    : clock(clock_), appInfo(dir.filePath(QStringLiteral("preferences.ini"))),
      crash(std::make_unique<CrashReporter>(dir.filePath(QStringLiteral("crash-reports"))), [](int) {}),
      registry(clock_), messenger([this](const QString& message, const QString& details) {
          navigator.showErrorDetails(message, details);
      }),
      signOut(credentials)
{
    if (!cloud.start())
        throw std::runtime_error("the fake cloud cannot listen");
    cloud.installRestRoutes();
    cloud.useInEnvironment();
    appInfo.init();
    QCoro::waitFor(crash.init());
    navigator.attach(&navigatorHost);
    messenger.attach(&messengerHost);
}

// The store is reset first, before the hosts are detached from the navigator and messenger it was
// given.
RemoteDataStoreHarness::~RemoteDataStoreHarness()
{
    store.reset();
    navigator.detach(&navigatorHost);
    messenger.detach(&messengerHost);
}

RemoteDataStore& RemoteDataStoreHarness::build()
{
    return build(credentials);
}

RemoteDataStore& RemoteDataStoreHarness::build(CredentialsStore& credentialStore)
{
    RemoteDataStore::Services services{crash,
                                       [this] { return online; },
                                       credentialStore,
                                       navigator,
                                       messenger,
                                       appInfo,
                                       signOut,
                                       [this] { return deviceInfoOf(&device); },
                                       clock};
    // Replaces any store from an earlier build(), so references returned by that call no longer
    // refer to a live store.
    store = std::make_unique<RemoteDataStore>(services, std::make_unique<AuthInterceptor>(credentialStore));
    return *store;
}

UserCredentials RemoteDataStoreHarness::signedIn()
{
    const auto [access, refresh] = cloud.issueTokens();
    // The expiry is read from the access token itself, so it matches what the cloud issued.
    credentials.value = UserCredentials{access, refresh, cloud.account().email, Jwt::getTokenExpiration(access)};
    return *credentials.value;
}

QList<QJsonObject> RemoteDataStoreHarness::crashReports() const
{
    QList<QJsonObject> reports;
    const QDir reportDir(dir.filePath(QStringLiteral("crash-reports")));
    // Only .json files are read, in file-name order; a file that cannot be opened is skipped, and
    // one that does not parse as a JSON object adds an empty object.
    for (const QString& name : reportDir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(reportDir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            reports.append(QJsonDocument::fromJson(file.readAll()).object());
    }
    return reports;
}
