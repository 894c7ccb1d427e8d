#pragma once

#include "features/main/data/local/box/box_options.h"
#include "features/main/data/remote/credentials_store.h"
#include "features/main/models/assignment.h"
#include "features/main/models/assignment_sync_state.h"
#include "features/main/models/athlete.h"
#include "features/main/models/autorun_action.h"
#include "features/main/models/firmware_info.h"
#include "features/main/models/upload.h"
#include "features/main/models/user.h"
#include "features/main/models/user_credentials.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class BoxStore;
class FileStorageService;
class SecureStore;
class StoredEntryReader;

// A per-user operation while no user is stored.
class NoSignedInUserError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The app's data on disk: seven boxes in the application-support directory (the credentials box
// encrypted with a key kept in the keychain), the signed-in user's per-user entries (keys
// prefixed with the user id and "_"), the installation's settings, and three change streams.
// Reads come from memory; a stored value that cannot be read as its kind is skipped with a
// warning (StoredEntryReader). A write returns once it is in its file, throwing when it is not,
// and is flushed to the disk off the UI thread in the order of the writes: whatever relies on a
// write being on disk (an erase, a deleted file, a cloud write, a screen telling the user that
// an edit is done) awaits flushed() first. UI thread only; owned by the service registry.
class LocalStore final : public QObject, public CredentialsStore
{
    Q_OBJECT
public:
    // `boxOptions` are for tests (see BoxOptions).
    LocalStore(SecureStore& secureStore, FileStorageService& fileStorageService, BoxOptions boxOptions = {},
               QObject* parent = nullptr);
    ~LocalStore() override;

    // Opens the boxes; on the first run it first deletes a key left by an earlier installation.
    QCoro::Task<> init(bool isFirstRun);
    // Completes once every write made before the call is on disk. Throws BoxError when a flush
    // failed; from then on, for good, as nothing written later can be relied on either.
    QCoro::Task<> flushed() const;
    // Runs `write` (writes to this store) at once and completes once they are on disk; throws
    // what the writes or the flush throw. For a user's edit, which is done only then.
    QCoro::Task<> durably(std::function<void()> write) const;

    std::optional<User> getUser() const;
    void saveUser(const User& user);
    std::optional<UserCredentials> getUserCredentials() const override;
    void saveUserCredentials(const UserCredentials& credentials) override;
    void deleteUserCredentials();
    void signedIn(const UserCredentials& credentials, const User& user, const QList<Athlete>& athletes);
    // Drops the account, the athletes and the activity types; per-user data and settings stay.
    void signedOut();

    // Sorted by lower-cased name.
    QList<Athlete> getAthletes() const;
    void saveAthletes(const QList<Athlete>& athletes);
    QStringList getActivities() const;
    void saveActivities(const QStringList& activities);
    QDateTime lastRefreshActivities() const;
    void saveLastRefreshActivities(const QDateTime& dateTime);

    // Per user from here on: throw NoSignedInUserError without a stored user.
    std::optional<QString> currentActivity() const;
    void saveCurrentActivity(const QString& activity);
    // In code-unit order of the sensor names.
    QList<Assignment> getAssignments() const;
    std::optional<Assignment> getAssignment(const QString& sensorName) const;
    void saveAssignment(const Assignment& assignment);
    void deleteAssignment(const QString& sensorName);
    // Makes the user's assignments equal to `assignments` (the last of one sensor wins); the
    // deletions it makes are not reported on assignmentsStream, its writes are. Unreadable
    // entries stay unless the list replaces them.
    void replaceAssignments(const QList<Assignment>& assignments);
    // By upload id; never with an athlete.
    QList<Upload> getUploads() const;
    void saveUpload(const Upload& upload);
    // Under the user with id `userId`, whether signed in now or not.
    void saveUploadOf(const QString& userId, const Upload& upload);
    void deleteUploadOf(const QString& userId, const Upload& upload);
    void deleteUpload(const Upload& upload);
    void deleteUploads(const QList<Upload>& uploads);
    AutorunAction currentAutorunAction() const;
    void saveCurrentAutorunAction(AutorunAction action);
    // Moves the entries that installations before per-user keys wrote to the signed-in user.
    void migrateBelow213();
    // What this computer knows of the user's cloud assignment list; none before it met one (or
    // when what is stored cannot be read).
    std::optional<AssignmentSyncState> getAssignmentSyncState() const;
    void saveAssignmentSyncState(const AssignmentSyncState& state);

    std::optional<FirmwareInfo> getFirmwareInfo() const;
    void saveFirmwareInfo(const FirmwareInfo& info);
    // No firmware package is kept any more.
    void deleteFirmwareInfo();
    std::optional<QString> getCustomLogoFileName() const;
    void saveCustomLogoFileName(const QString& fileName);
    int numDaysKeepUploads() const;
    void saveNumDaysKeepUploads(int days);
    bool shownCloudAssignments() const;
    void saveShownCloudAssignments();
    bool shownOnboarding() const;
    void saveShownOnboarding();
    bool migrated() const;

signals:
    // Nothing on connecting; then, once per changed key, the state when the emission is delivered.
    void uploadsStream(const QList<Upload>& uploads);
    void assignmentsStream(const QList<Assignment>& assignments);
    void firmwareInfoStream(const FirmwareInfo& info);

private:
    struct Boxes;
    const Boxes& boxes() const;
    QString userPrefix() const;
    void watchBoxes();
    void onUploadChanged();
    void onAssignmentChanged();
    void onFirmwareInfoChanged();

    SecureStore& secureStore_;
    FileStorageService& fileStorageService_;
    BoxOptions boxOptions_;
    std::unique_ptr<BoxStore> boxStore_;
    std::unique_ptr<Boxes> boxes_;
    std::unique_ptr<StoredEntryReader> reader_;
    bool isReplacingAssignments_ = false;
};
