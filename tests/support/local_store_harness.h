#pragma once

#include "features/common/data/local/secure_store.h"
#include "features/main/data/local/local_store.h"
#include "services/generic/file_storage_service.h"
#include "support/box_file_layers.h"
#include "support/fake_keychain.h"

#include <QByteArray>
#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A real LocalStore on a private, empty application-support directory with an in-memory
// keychain, flushing at once unless other box options are set. open() may be called again to
// reopen the same files and keychain, as after a restart. Changes XDG_DATA_HOME while it lives
// and restores it afterwards.
class LocalStoreHarness final
{
public:
    LocalStoreHarness();
    ~LocalStoreHarness();
    LocalStoreHarness(const LocalStoreHarness&) = delete;
    LocalStoreHarness& operator=(const LocalStoreHarness&) = delete;

    // Closes the current store, builds a new one and waits for its init (rethrowing its error).
    LocalStore& open(bool isFirstRun = false);
    // The box options of the stores opened from now on.
    void setBoxOptions(BoxOptions options) { boxOptions_ = std::move(options); }
    // Writes files into the directory of the boxes, by name, replacing what it holds under those
    // names (e.g. the boxes as a power cut left them, before the next open).
    void writeFiles(const QMap<QString, QByteArray>& files) const;
    // The user of the tests; the same account as the fake cloud's.
    static User testUser();
    // Stores the test user with `credentials` (by default tokens "a" and "r" that never expire) as
    // a sign-in does, without athletes.
    void signInTestUser(std::optional<UserCredentials> credentials = std::nullopt);
    // Destroys the store, closing its boxes.
    void close();

    LocalStore& store() { return *store_; }
    FileStorageService& files() { return files_; }
    SecureStore& secureStore() { return secureStore_; }
    FakeKeychain& keychain() { return *keychain_; }
    // The directory that holds the box files.
    QString dir() const { return files_.appSupportDir(); }

private:
    QTemporaryDir home_;
    QByteArray previousDataHome_;
    FileStorageService files_;
    FakeKeychain* keychain_; // owned by secureStore_
    SecureStore secureStore_;
    BoxOptions boxOptions_;
    std::unique_ptr<LocalStore> store_;
};
