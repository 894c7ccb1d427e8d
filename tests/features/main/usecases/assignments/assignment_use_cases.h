#pragma once

#include "features/main/usecases/assignments_follower.h"
#include "features/main/usecases/delete_assignment.h"
#include "features/main/usecases/export_assignments.h"
#include "features/main/usecases/import_assignments.h"
#include "features/main/usecases/save_assignment.h"
#include "features/main/usecases/save_assignments_to_cloud.h"
#include "features/main/usecases/sync_assignments.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "features/main/data/remote/assignments_codec.h"
#include "features/main/data/remote/assignments_key.h"
#include "features/main/data/remote/document_store_client.h"
#include "features/main/data/remote/fernet.h"
#include "features/main/data/remote/firebase_store.h"
#include "services/generic/image_picker.h"
#include "services/generic/launcher_service.h"
#include "services/generic/picker_service.h"
#include "start/register_instances.h"
#include "start/service_registry.h"
#include "support/fake_clock.h"
#include "support/fake_document_store.h"
#include "support/fake_file_dialogs.h"
#include "support/full_disk.h"
#include "support/local_store_harness.h"
#include "support/log_capture.h"
#include "support/record_printers.h"
#include "support/recording_messenger_host.h"
#include "support/run_task.h"

#include <QCoroTask>
#include <QFile>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

inline void PrintTo(const AssignmentDto& dto, std::ostream* os)
{
    *os << dto.toString().toStdString();
}

inline constexpr qint64 nowSeconds = 1709647620;
inline const QDateTime synced = QDateTime::fromSecsSinceEpoch(1700000000);

inline Assignment a(const char* sensor, const char* athlete, std::optional<QDateTime> lastSync = std::nullopt)
{
    return {QString::fromUtf8(sensor), QString::fromUtf8(athlete), lastSync};
}
inline AssignmentDto dto(const char* sensor, const char* athlete)
{
    return {QString::fromUtf8(sensor), QString::fromUtf8(athlete)};
}

inline bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 20'000);
}

// The assignment use cases over a real local store, the cloud document store on a loopback fake
// and answered file dialogs; messages go to a recording host.
class AssignmentUseCases : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        harness.open().saveUser(user);
        messenger.attach(&messages);
        build(server.baseUrl());
    }
    // A push still under way would end after the fixture is gone; let every write be answered.
    void TearDown() override
    {
        server.setFailureStatus(0);
        server.setHoldWrites(false);
        while (server.releaseHeldWrite()) {
        }
        settle();
    }

    // A new run of the app over the same local store.
    void build(const QString& documentStoreUrl)
    {
        follower.reset();
        firebaseStore =
            std::make_unique<FirebaseStore>(std::make_unique<DocumentStoreClient>(
                                                DocumentStoreSettings{documentStoreUrl, FakeDocumentStore::projectId,
                                                                      QStringLiteral("key"), std::chrono::seconds(20)},
                                                clock),
                                            clock);
        saveToCloud = std::make_unique<SaveAssignmentsToCloud>(*firebaseStore, messenger);
        sync = std::make_unique<SyncAssignments>(store(), *firebaseStore, *saveToCloud, messenger, clock);
        saveAssignment = std::make_unique<SaveAssignment>(store(), *sync);
        deleteAssignment = std::make_unique<DeleteAssignment>(store(), *sync);
        importAssignments = std::make_unique<ImportAssignments>(store(), picker, messenger, *sync);
        exportAssignments = std::make_unique<ExportAssignments>(store(), harness.files(), launcher);
    }

    LocalStore& store() { return harness.store(); }
    QString documentPath() const { return QStringLiteral("tavrick-users/") + user.id; }
    // Signs in as another user of the same account store: nothing of the earlier one is seen.
    void useUser(const QString& id)
    {
        user.id = id;
        store().saveUser(user);
    }

    void setLocal(const QList<Assignment>& list)
    {
        for (const Assignment& assignment : list)
            store().saveAssignment(assignment);
    }
    // Another computer (or the web) writes the list.
    void setCloud(const QList<AssignmentDto>& list)
    {
        const QString text = AssignmentsCodec::encode(list, AssignmentsKey::fernetKey(user.emailAddress, user.id),
                                                      clock.now().toSecsSinceEpoch());
        server.setDocument(documentPath(), {{"assignments", {{"stringValue", text.toStdString()}}}});
    }
    QList<AssignmentDto> cloud() const
    {
        const auto fields = server.fields(documentPath());
        return AssignmentsCodec::decode(
            {fields.has_value(), fields.value_or(nlohmann::ordered_json::object()), QString()},
            AssignmentsKey::fernetKey(user.emailAddress, user.id), clock.now().toSecsSinceEpoch());
    }
    // Follows the document as the main page does while the window has the focus; returns once
    // the first list was handled.
    void follow()
    {
        follower = std::make_unique<AssignmentsFollower>(*firebaseStore, *sync, store(), messenger);
        QObject::connect(follower.get(), &AssignmentsFollower::listHandled, [this] { ++listsHandled; });
        handleNextRead([&] { follower->start(user); });
    }
    // The followed document is read again as the poll interval passes; returns once the read,
    // which must show a change, was handled.
    void poll()
    {
        handleNextRead([&] { clock.advance(std::chrono::seconds(20)); });
    }
    // Runs `start` and waits until the follower handled a list or showed why it could not.
    void handleNextRead(const std::function<void()>& start)
    {
        const size_t shown = messages.requests.size();
        const int handled = listsHandled;
        start();
        ASSERT_TRUE(waitFor([&] { return listsHandled > handled || messages.requests.size() > shown; }));
    }
    // Writes a CSV file and lets the file dialog choose it.
    void pickFile(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("pick%1.csv").arg(++files));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        dialogs->openAnswer = [path, size = bytes.size()] { return FileDialogs::ChosenFile{path, size}; };
    }
    void import(bool overwrite)
    {
        QCoro::waitFor(importAssignments->call(overwrite));
        settle();
    }
    // Returns once no push is under way: every write sent has been answered.
    void settle()
    {
        if (sync) {
            ASSERT_TRUE(waitFor([&] { return !sync->isPushing(); }));
        }
    }
    AssignmentSyncState syncState() { return store().getAssignmentSyncState().value_or(AssignmentSyncState{}); }
    // The changes of this computer's that count as pending.
    QMap<QString, AssignmentSyncState::Change> pending()
    {
        return syncState().pendingAsListed(store().getAssignments());
    }
    void expectOneGenericError()
    {
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_EQ(messages.requests[0].kind, SnackBarRequest::Kind::error);
        EXPECT_EQ(messages.requests[0].message, AppTexts::genericErrorMsg());
        EXPECT_TRUE(messages.requests[0].details.has_value());
    }

    User user{QStringLiteral("user-1"), QStringLiteral("cora@example.com"), QStringLiteral("Cora"),
              QStringLiteral("Coach")};
    FakeClock clock{QDateTime::fromSecsSinceEpoch(nowSeconds)};
    FakeDocumentStore server;
    LocalStoreHarness harness;
    ServiceRegistry registry{clock};
    AppMessenger messenger{errorDetailsThrough(registry)};
    RecordingMessengerHost messages;
    QTemporaryDir dir;
    int files = 0;
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    PickerService picker{nullptr, dialogs};
    LauncherService launcher{nullptr, dialogs};
    std::unique_ptr<FirebaseStore> firebaseStore;
    std::unique_ptr<SaveAssignmentsToCloud> saveToCloud;
    std::unique_ptr<SyncAssignments> sync;
    std::unique_ptr<SaveAssignment> saveAssignment;
    std::unique_ptr<DeleteAssignment> deleteAssignment;
    std::unique_ptr<ImportAssignments> importAssignments;
    std::unique_ptr<ExportAssignments> exportAssignments;
    std::unique_ptr<AssignmentsFollower> follower;
    int listsHandled = 0;
};
