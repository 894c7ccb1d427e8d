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
#include "support/recording_messenger_host.h"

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
    ConvergenceComputer(FakeDocumentStore& documents, FakeClock& clock);
    ~ConvergenceComputer();

    // Starts a run of the app as `user` over the same store with nothing of the user's stored:
    // no following until the focus returns, nothing of an earlier run's work left.
    void startRun(const User& user);
    // The app ends and starts again over the same files; the window has the focus again.
    void restart();
    void focusReturns();
    void focusLost();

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

    FakeDocumentStore& documents_;
    FakeClock& clock_;
    User user_;
    LocalStoreHarness harness_;
    QTemporaryDir files_;
    int fileCount_ = 0;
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
