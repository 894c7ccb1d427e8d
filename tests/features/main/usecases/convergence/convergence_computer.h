#pragma once

#include "app/app_messenger.h"
#include "features/main/data/remote/document_store_client.h"
#include "features/main/data/remote/firebase_store.h"
#include "features/main/usecases/assignments_follower.h"
#include "features/main/usecases/delete_assignment.h"
#include "features/main/usecases/import_assignments.h"
#include "features/main/usecases/save_assignment.h"
#include "features/main/usecases/save_assignments_to_cloud.h"
#include "features/main/usecases/sync_assignments.h"
#include "services/generic/image_picker.h"
#include "services/generic/picker_service.h"
#include "support/fake_clock.h"
#include "support/fake_document_store.h"
#include "support/fake_file_dialogs.h"
#include "support/local_store_harness.h"
#include "support/one_full_box.h"
#include "support/recording_messenger_host.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// One computer of the account in the convergence tests: its own local store on disk, its own set
// of the assignment use cases, and the main page's following of the cloud document while its
// window has the focus, all talking to one shared fake document store in-process.
class ConvergenceComputer final
{
public:
    // What of the local store's disk is full: all of it, or so little room is left that one of
    // the assignment list's and the sync state's box files can still grow and the other cannot.
    enum class StoreFault { fullDisk, listCannotGrow, stateCannotGrow };

    ConvergenceComputer(FakeDocumentStore& documents, FakeClock& clock);
    ~ConvergenceComputer();

    // Starts a run of the app as `user` over the same store with nothing of the user's, or of the
    // `others`, stored: no following until the focus returns, nothing of an earlier run's work
    // left, no backup.
    void startRun(const User& user, const QList<User>& others);
    // The app ends and starts again over the same files; the window has the focus again.
    void restart();
    void focusReturns();
    void focusLost();
    // Signs out and signs in as `user`: the sign-in's sync runs (not awaited), then the main
    // page follows the user's document.
    void signIn(const User& user);
    const User& user() const { return user_; }
    // Copies the data folder aside, as a backup does.
    void backUp();
    bool hasBackup() const { return hasBackup_; }
    // The app ends, its data folder is put back from the backup, and it starts again.
    void restoreBackup();
    // The app ends, its data folder is replaced by a copy of `other`'s, and it starts again:
    // another install started from a copy of that computer's folder.
    void startFromCopyOf(ConvergenceComputer& other);
    // The store's disk fails as `fault` says while the result lives.
    std::unique_ptr<FullDisk> storeFault(StoreFault fault);

    // Sensor name -> athlete of the local list.
    QHash<QString, QString> local();
    AssignmentSyncState syncState();
    bool isPushing() const { return sync_ && sync_->isPushing(); }
    bool isFollowing() const { return follower_ && follower_->isFollowing(); }

    void assign(const QString& sensorName, const QString& athleteId, std::optional<QString> movedFrom = {});
    void remove(const QString& sensorName);
    // The file dialog will choose a file holding `csv` (written now, before a full disk strikes).
    void prepareImport(const QByteArray& csv);
    void import(bool overwrite);
    void backOnline() { sync_->pushPending(); }

    LocalStore& store() { return harness_.store(); }
    const std::vector<SnackBarRequest>& messages() const { return messages_.requests; }

private:
    void build();
    void tearDown();
    // Closes the store, makes its box files those of `folder` and opens it again.
    void replaceBoxFiles(const QString& folder);
    QCoro::Task<> syncThenFollow(quint64 run);

    FakeDocumentStore& documents_;
    FakeClock& clock_;
    User user_;
    LocalStoreHarness harness_;
    QTemporaryDir files_;
    QTemporaryDir backup_;
    bool hasBackup_ = false;
    int fileCount_ = 0;
    quint64 run_ = 0; // counts the runs of the app, so a sign-in's sync of an earlier run follows nothing
    RecordingMessengerHost messages_;
    AppMessenger messenger_{[](const QString&, const QString&) {}};
    std::shared_ptr<FakeFileDialogs> dialogs_ = std::make_shared<FakeFileDialogs>();
    PickerService picker_{nullptr, dialogs_};
    std::unique_ptr<FirebaseStore> firebase_;
    std::unique_ptr<SaveAssignmentsToCloud> saveToCloud_;
    std::unique_ptr<SyncAssignments> sync_;
    std::unique_ptr<SaveAssignment> save_;
    std::unique_ptr<DeleteAssignment> delete_;
    std::unique_ptr<ImportAssignments> import_;
    std::unique_ptr<AssignmentsFollower> follower_;
};
