/*
 * Sets up MainCubit over an UploadServices harness with a fake clock and a scripted reachability
 * monitor. The cloud side is a local FakeDocumentStore, reached through a real DocumentStoreClient
 * and FirebaseStore. The constructor builds the cloud chain in dependency order: FirebaseStore,
 * SaveAssignmentsToCloud, SyncAssignments, SaveAssignment, then OnlineService, and finally signs
 * the user in. build() wires these into MainCubit::Services and records every emitted state;
 * started() also runs pageStarted. Helpers seed athletes, credentials and the encrypted cloud
 * assignments document, and read that document back with the same key. The destructor closes the
 * cubit and waits for any pending cloud push to end before members are destroyed.
 */
#pragma once

#include "features/main/pages/main/main_cubit.h"

#include "app/app_texts.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/assignments_codec.h"
#include "features/main/data/remote/assignments_key.h"
#include "features/main/data/remote/document_store_client.h"
#include "features/main/data/remote/firebase_store.h"
#include "features/main/usecases/delete_old_uploads.h"
#include "features/main/usecases/save_assignment.h"
#include "features/main/usecases/save_assignments_to_cloud.h"
#include "features/main/usecases/sync_assignments.h"
#include "services/generic/launcher_service.h"
#include "services/generic/online_service.h"
#include "start/web_addresses.h"
#include "support/fake_clock.h"
#include "support/fake_document_store.h"
#include "support/fake_file_dialogs.h"
#include "support/fake_reachability_monitor.h"
#include "support/log_capture.h"
#include "support/record_printers.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/upload_services.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;
using Reply = FakeCloud::Reply;
using namespace std::chrono_literals;

// MainCubit over a real local store, the loopback fake cloud and document store.
namespace MainCubitFixtures
{

// Start time of the fake clock in seconds, also passed as the time when encoding and decoding
// cloud assignments, so what a test writes and reads agree.
inline constexpr qint64 nowSeconds = 1709647620;
inline const QString athleteOne = QStringLiteral("ath-1");
inline const QString athleteTwo = QStringLiteral("ath-2");

// No answer at all, as when the network is gone.
inline Reply droppedConnection()
{
    // closeEarly ends the connection without sending a reply, so the client gets no HTTP status at
    // all.
    Reply reply = Reply::empty();
    reply.closeEarly = true;
    return reply;
}

inline Athlete athlete(const QString& id, const char* first)
{
    // The email is built from the id, so athletes with different ids never share one; last name
    // and tags are fixed.
    return {id, id + QStringLiteral("@x.io"), QString::fromUtf8(first), QStringLiteral("Runner"), {}};
}

inline json athleteJson(const Athlete& a)
{
    // One entry in the shape of the cloud's athlete list: an account object plus an empty tags
    // array.
    return {{"account",
             {{"accountId", a.id.toStdString()},
              {"username", a.emailAddress.toStdString()},
              {"firstName", a.firstName.toStdString()},
              {"lastName", a.lastName.toStdString()}}},
            {"tags", json::array()}};
}

// MainCubit over a real local store, the loopback fake cloud and document store, a scripted
// reachability monitor and recording navigator, messenger and browser.
class MainCubitTest : public testing::Test
{
protected:
    MainCubitTest()
    {
        // The fake document store must be listening before its baseUrl is taken for the client
        // settings.
        if (!documents.start())
            throw std::runtime_error("the fake document store cannot listen");
        // Client and store both read the fake clock, so anything timed only moves when a test
        // calls clock.advance.
        firebase = std::make_unique<FirebaseStore>(
            std::make_unique<DocumentStoreClient>(
                DocumentStoreSettings{documents.baseUrl(), FakeDocumentStore::projectId, QStringLiteral("key"), 20s},
                clock),
            clock);
        // Each use case holds references to the ones made before it, so they are filled in this
        // order, and all must outlive the cubit built later.
        saveToCloud = std::make_unique<SaveAssignmentsToCloud>(*firebase, services.remote.messenger);
        sync = std::make_unique<SyncAssignments>(store(), *firebase, *saveToCloud, services.remote.messenger, clock);
        saveAssignment = std::make_unique<SaveAssignment>(store(), *sync);
        // The raw pointer is kept before ownership moves into OnlineService, so tests can still
        // set answers and send notices.
        auto reachability = std::make_unique<FakeReachabilityMonitor>();
        monitor = reachability.get();
        online = std::make_unique<OnlineService>(std::move(reachability));
        // init runs to completion here, so the online state is settled before any test builds the
        // cubit.
        runTask(online->init());
        services.signIn();
    }

    ~MainCubitTest() override
    {
        // The cubit is closed and destroyed first, so nothing it started reaches the members torn
        // down after it.
        if (cubit)
            cubit->close();
        cubit.reset();
        // A cloud push still under way would end after the fixture: let it end.
        documents.setFailureStatus(0);
        settle();
    }
    // Returns once no push of assignments is under way: every cloud write sent has been answered.
    void settle()
    {
        waitUntil([&] { return !sync->isPushing(); });
    }

    MainCubit& build()
    {
        // The notice factory only counts its calls and returns nullptr, so tests can check that a
        // notice was built without any widget.
        cubit = std::make_unique<MainCubit>(
            MainCubit::Services{store(), services.remote.navigator, services.remote.messenger, services.rest, *online,
                                services.uploadFile, *firebase, *sync, deleteOld, launcher, clock,
                                [this] {
                                    ++noticesBuilt;
                                    return nullptr;
                                },
                                WebAddresses::support()});
        // Each stateChanged appends a copy of the current state, so tests read the exact sequence
        // of emitted states.
        QObject::connect(cubit.get(), &CubitBase::stateChanged, [this] { states.push_back(cubit->state()); });
        return *cubit;
    }
    MainCubit& started()
    {
        // build() comes first so the stateChanged connection exists before pageStarted emits
        // anything.
        build();
        runTask(cubit->pageStarted());
        return *cubit;
    }

    LocalStore& store() { return services.store; }
    FakeCloud& cloud() { return services.remote.cloud; }
    RecordingNavigatorHost& navigatorHost() { return services.remote.navigatorHost; }
    const std::vector<SnackBarRequest>& messages() { return services.messages(); }

    // Both the cloud and the local store know these athletes, so a page refresh changes nothing.
    void setAthletes(const QList<Athlete>& athletes)
    {
        json list = json::array();
        for (const Athlete& a : athletes)
            list.push_back(athleteJson(a));
        cloud().account().athletesWithTags = list;
        store().saveAthletes(athletes);
    }
    void setCredentialsExpiredAgo(std::chrono::seconds ago, QString refreshToken = {})
    {
        // Dereferences the stored credentials, so a signed-in user is required, as the constructor
        // provides. The expiry is set ago before the fake clock's now; a non-empty refreshToken
        // replaces the stored one.
        UserCredentials credentials = *store().getUserCredentials();
        credentials.accessTokenExpiration = clock.now().addSecs(-ago.count());
        if (!refreshToken.isEmpty())
            credentials.refreshToken = refreshToken;
        store().saveUserCredentials(credentials);
    }
    void setCloudAssignments(const QList<AssignmentDto>& list)
    {
        const User user = LocalStoreHarness::testUser();
        // Encrypted with the key made from the test user's email and id at nowSeconds, the same
        // inputs cloudAssignments() decodes with.
        const QString text =
            AssignmentsCodec::encode(list, AssignmentsKey::fernetKey(user.emailAddress, user.id), nowSeconds);
        documents.setDocument(documentPath(), {{"assignments", {{"stringValue", text.toStdString()}}}});
    }
    QList<AssignmentDto> cloudAssignments() const
    {
        const User user = LocalStoreHarness::testUser();
        const auto fields = documents.fields(documentPath());
        // has_value tells decode whether the document exists; a missing one is passed as an empty
        // object.
        return AssignmentsCodec::decode({fields.has_value(), fields.value_or(json::object()), QString()},
                                        AssignmentsKey::fernetKey(user.emailAddress, user.id), nowSeconds);
    }
    static QString documentPath() { return QStringLiteral("tavrick-users/") + LocalStoreHarness::testUser().id; }
    int liveFeeds()
    {
        // Deleted feeds linger until deferred deletes run; flushing them first makes the count
        // show only live AssignmentsFeed children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(cubit->findChildren<AssignmentsFeed*>().size());
    }

    FakeClock clock{QDateTime::fromSecsSinceEpoch(nowSeconds)};
    UploadServices services{clock};
    FakeDocumentStore documents;
    std::unique_ptr<FirebaseStore> firebase;
    std::unique_ptr<SaveAssignmentsToCloud> saveToCloud;
    std::unique_ptr<SyncAssignments> sync;
    std::unique_ptr<SaveAssignment> saveAssignment;
    FakeReachabilityMonitor* monitor = nullptr;
    std::unique_ptr<OnlineService> online;
    // Declared after clock and services, which it takes by reference, so it is built after them
    // and destroyed before them.
    DeleteOldUploads deleteOld{services.store, services.local.files(), clock};
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    LauncherService launcher{opener, std::make_shared<FakeFileDialogs>()};
    std::unique_ptr<MainCubit> cubit;
    std::vector<MainState> states;
    // Counts calls to the notice factory given in build().
    int noticesBuilt = 0;
};

} // namespace MainCubitFixtures
