/*
 * Runs a real LocalStore in a temporary XDG_DATA_HOME. The keychain is reached through keychain_
 * while secureStore_ owns it, and open() only replaces the store, so reopening finds the same
 * files and keychain.
 */
#include "support/local_store_harness.h"

#include "support/run_task.h"

#include <QFile>

#include <stdexcept>

LocalStoreHarness::LocalStoreHarness()
    : previousDataHome_(qgetenv("XDG_DATA_HOME")), keychain_(new FakeKeychain),
      secureStore_(std::unique_ptr<Keychain>(keychain_)), boxOptions_(flushingAtOnce())
{
    // Throws before the environment is changed, so nothing needs restoring.
    if (!home_.isValid())
        throw std::runtime_error("Cannot create a temporary directory");
    // Set before files_.init() so that the directory it prepares lies in the temporary home.
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    files_.init();
}

LocalStoreHarness::~LocalStoreHarness()
{
    close();
    // Restored only after close(), so the store is gone before the variable changes back.
    qputenv("XDG_DATA_HOME", previousDataHome_);
}

LocalStore& LocalStoreHarness::open(bool isFirstRun)
{
    // The old store's boxes close before the new store opens the same files.
    close();
    store_ = std::make_unique<LocalStore>(secureStore_, files_, boxOptions_);
    runTask(store_->init(isFirstRun));
    return *store_;
}

void LocalStoreHarness::writeFiles(const QMap<QString, QByteArray>& files) const
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(dir() + QLatin1Char('/') + it.key());
        // A short write counts as a failure.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*it) != it->size())
            throw std::runtime_error("Cannot write " + file.fileName().toStdString());
    }
}

void LocalStoreHarness::close()
{
    store_.reset();
}

User LocalStoreHarness::testUser()
{
    return User{QStringLiteral("acc-1"), QStringLiteral("coach@example.com"), QStringLiteral("Cora"),
                QStringLiteral("Coach")};
}

void LocalStoreHarness::signInTestUser(std::optional<UserCredentials> credentials)
{
    const User user = testUser();
    // The expiry lies far in the future, so these tokens never count as expired.
    if (!credentials)
        credentials = UserCredentials{QStringLiteral("a"), QStringLiteral("r"), user.emailAddress,
                                      QDateTime::fromSecsSinceEpoch(4102444800)};
    store().signedIn(*credentials, user, {});
}
