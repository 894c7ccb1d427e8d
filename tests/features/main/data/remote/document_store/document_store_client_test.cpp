/*
 * Tests DocumentStoreClient against a FakeDocumentStore, with a FakeClock driving poll timers and
 * deadlines so no test waits out real store time. Fixture tests build a client on the fake
 * server's base URL. Writes go through mergeFields and are awaited with QCoro::waitFor.
 * Subscriptions from follow() are watched through a Recorder and stepped one poll at a time by
 * advancing the clock. Subscriptions read nothing until start(). Two free tests feed readAnswer
 * raw answers and drive calls against answers that never end.
 */
#include "features/main/data/remote/document_store_client.h"

#include "support/fake_clock.h"
#include "support/fake_document_store.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace
{

const QString collection = QStringLiteral("tavrick-users");
const QString path = QStringLiteral("tavrick-users/u1");
// The field list passed to follow and read, and expected back as updateMask.fieldPaths on writes
// and mask.fieldPaths on reads.
const QStringList mask{QStringLiteral("assignments")};

// Wraps a string in the store's typed value, so text("v1") gives {"stringValue":"v1"}; both seeded
// documents and expected fields use this shape.
json text(const char* value)
{
    return {{"stringValue", value}};
}

// Spins the Qt event loop until the condition holds or 20,000 ms of real time pass; the FakeClock
// has no effect on this limit.
bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 20'000);
}

// Everything a subscription emitted, in order.
struct Recorder {
    // The subscription is the connection context, so both lambdas are disconnected when the
    // subscription is destroyed, as in the test that resets it while the Recorder lives on.
    explicit Recorder(DocumentSubscription& subscription)
    {
        QObject::connect(&subscription, &DocumentSubscription::changed, &subscription,
                         [this](const DocumentResult& result) { results.push_back(result); });
        // readHandled counts every handled poll, including polls that emit nothing; nextPoll
        // relies on this to know a poll ended without a change.
        QObject::connect(&subscription, &DocumentSubscription::readHandled, &subscription, [this] { ++reads; });
    }
    // std::get throws std::bad_variant_access if that result is an error, and vector::at throws
    // past the end, so a wrong expectation fails loudly instead of reading garbage.
    const DocumentSnapshot& snapshot(size_t at) const { return std::get<DocumentSnapshot>(results.at(at)); }
    bool isError(size_t at) const { return std::holds_alternative<DocumentStoreError>(results.at(at)); }
    std::vector<DocumentResult> results;
    int reads = 0;
};

class DocumentStoreClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The server must be started before the client is built, since the client takes its base
        // URL; "test-key" is the value the merge test expects in the key query item.
        ASSERT_TRUE(server.start());
        client = std::make_unique<DocumentStoreClient>(
            DocumentStoreSettings{server.baseUrl(), FakeDocumentStore::projectId, QStringLiteral("test-key"), 20s},
            clock);
    }

    DocumentResult merge(const json& fields, const QString& id = QStringLiteral("u1"))
    {
        // Blocks by running the event loop until the write's task ends; the default id "u1" makes
        // writes land on path.
        return QCoro::waitFor(client->mergeFields(collection, id, fields));
    }

    // Moves to the next poll and waits until its read was handled.
    void nextPoll(const Recorder& recorder)
    {
        // Taken before the clock moves, so the wait needs a read newer than any already counted.
        const int reads = recorder.reads;
        clock.advance(20s);
        // An ASSERT in a void helper only returns from the helper; the calling test carries on
        // after a failed wait.
        ASSERT_TRUE(waitFor([&] { return recorder.reads > reads; }));
    }

    // Declared before the client, so it is destroyed after the client that was built with it.
    FakeClock clock;
    FakeDocumentStore server;
    std::unique_ptr<DocumentStoreClient> client;
};

} // namespace

TEST_F(DocumentStoreClientTest, MergeSetsTheFieldKeepsOthersAndCreatesMissingDocuments)
{
    // "other" is outside the mask and must survive the merge untouched.
    server.setDocument(path, {{"other", text("kept")}, {"assignments", text("old")}});
    const DocumentResult result = merge({{"assignments", text("new")}});

    ASSERT_TRUE(std::holds_alternative<DocumentSnapshot>(result));
    // The returned snapshot holds only the masked field, not "other", even though the stored
    // document has both.
    EXPECT_EQ(std::get<DocumentSnapshot>(result).fields, json({{"assignments", text("new")}}));
    EXPECT_EQ(server.fields(path), json({{"other", text("kept")}, {"assignments", text("new")}}));
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "PATCH");
    // The write names only "assignments" as its field path, and "other" is still on the server
    // afterwards.
    EXPECT_EQ(request.query.allQueryItemValues(QStringLiteral("updateMask.fieldPaths")), mask);
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("key")), QStringLiteral("test-key"));

    // No "u2" document exists, so this merge must create it.
    merge({{"assignments", text("fresh")}}, QStringLiteral("u2"));
    EXPECT_EQ(server.fields(QStringLiteral("tavrick-users/u2")), json({{"assignments", text("fresh")}}));
}

TEST_F(DocumentStoreClientTest, DocumentIdsArePercentEncodedAndDotIdsRefused)
{
    // The id holds '/', ' ' and '?'; the server storing it as one document under
    // "tavrick-users/a/b c?d" shows none of them was taken as path or query syntax.
    merge({{"assignments", text("x")}}, QStringLiteral("a/b c?d"));
    EXPECT_EQ(server.fields(QStringLiteral("tavrick-users/a/b c?d")), json({{"assignments", text("x")}}));

    // Cleared so the final check sees only what the refused ids caused.
    server.clearRequests();
    // The empty id, "." and ".." are refused two ways: merge returns a DocumentStoreError, while
    // follow throws std::invalid_argument.
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(std::holds_alternative<DocumentStoreError>(merge({{"assignments", text("x")}}, id)));
        EXPECT_THROW(client->follow(collection, id, mask), std::invalid_argument);
    }
    // Neither refusal sent anything to the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(DocumentStoreClientTest, WritesToADocumentGoOutOneAtATimeInTheOrderIssued)
{
    server.setHoldWrites(true);
    // Both tasks start before either is awaited, so the client alone decides their order.
    auto first = client->mergeFields(collection, QStringLiteral("u1"), {{"assignments", text("first")}});
    auto second = client->mergeFields(collection, QStringLiteral("u1"), {{"assignments", text("second")}});
    ASSERT_TRUE(waitFor([&] { return server.heldWriteCount() == 1; }));
    // 50 ms of real time give a wrongly sent second PATCH the chance to arrive before the count is
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(server.count("PATCH"), 1); // the second waits for the first

    ASSERT_TRUE(server.releaseHeldWrite());
    // Releasing the first lets the second go out and be held; the first's value is already stored
    // by then.
    ASSERT_TRUE(waitFor([&] { return server.heldWriteCount() == 1; }));
    EXPECT_EQ(server.fields(path), json({{"assignments", text("first")}}));
    ASSERT_TRUE(server.releaseHeldWrite());

    // Each result is the snapshot of its own write, not the document's final state.
    const DocumentResult firstResult = QCoro::waitFor(std::move(first));
    const DocumentResult secondResult = QCoro::waitFor(std::move(second));
    EXPECT_EQ(std::get<DocumentSnapshot>(firstResult).fields, json({{"assignments", text("first")}}));
    EXPECT_EQ(std::get<DocumentSnapshot>(secondResult).fields, json({{"assignments", text("second")}}));
    EXPECT_EQ(server.fields(path), json({{"assignments", text("second")}}));
}

TEST_F(DocumentStoreClientTest, FollowReadsNothingBeforeStartAndEmitsOnlyChanges)
{
    // "other" lies outside the mask and must never appear in what the subscription emits.
    server.setDocument(path, {{"assignments", text("v1")}, {"other", text("hidden")}});
    auto subscription = client->follow(collection, QStringLiteral("u1"), mask);
    Recorder recorder(*subscription);
    // A full 60 s pass before start(); polling must not have begun.
    clock.advance(60s);
    EXPECT_EQ(server.count("GET"), 0);

    subscription->start();
    // The first read after start() is always emitted, here holding only the masked field.
    ASSERT_TRUE(waitFor([&] { return recorder.results.size() == 1; }));
    EXPECT_EQ(recorder.snapshot(0).fields, json({{"assignments", text("v1")}}));
    EXPECT_EQ(server.requests().back().query.allQueryItemValues(QStringLiteral("mask.fieldPaths")), mask);

    // Four more polls find the document unchanged: reads are handled but nothing is emitted.
    for (int i = 0; i < 4; ++i)
        nextPoll(recorder);
    EXPECT_EQ(recorder.results.size(), 1u);

    server.setDocument(path, {{"assignments", text("v2")}});
    nextPoll(recorder);
    ASSERT_EQ(recorder.results.size(), 2u);
    EXPECT_EQ(recorder.snapshot(1).fields, json({{"assignments", text("v2")}}));

    // A deleted document is emitted as a snapshot with exists false, not as an error.
    server.deleteDocument(path);
    nextPoll(recorder);
    ASSERT_EQ(recorder.results.size(), 3u);
    EXPECT_FALSE(recorder.snapshot(2).exists);
}

TEST_F(DocumentStoreClientTest, TransientFailuresAfterASnapshotAreSilentAndRecoveryEmits)
{
    server.setDocument(path, {{"assignments", text("v1")}});
    auto subscription = client->follow(collection, QStringLiteral("u1"), mask);
    Recorder recorder(*subscription);
    subscription->start();
    ASSERT_TRUE(waitFor([&] { return recorder.results.size() == 1; }));

    // A 503 after a snapshot was delivered stays silent over two polls.
    server.setFailureStatus(503);
    nextPoll(recorder);
    nextPoll(recorder);
    EXPECT_EQ(recorder.results.size(), 1u);

    // Recovery with unchanged content emits nothing either; the last delivered snapshot still
    // holds.
    server.setFailureStatus(0);
    nextPoll(recorder);
    EXPECT_EQ(recorder.results.size(), 1u); // unchanged meanwhile: nothing new

    // The document changes while the store fails, so the first successful poll afterwards emits v2
    // as an ordinary change.
    server.setFailureStatus(503);
    server.setDocument(path, {{"assignments", text("v2")}});
    nextPoll(recorder);
    server.setFailureStatus(0);
    nextPoll(recorder);
    ASSERT_EQ(recorder.results.size(), 2u);
    EXPECT_EQ(recorder.snapshot(1).fields, json({{"assignments", text("v2")}}));
}

TEST_F(DocumentStoreClientTest, FailuresAreReportedOnceWhenNothingWasReadOrWhenAccessIsRefused)
{
    struct Case {
        const char* name;
        int status;
        bool snapshotFirst;
    };
    // Three cases: a 503 or a 403 already on the first read, and a 403 only after a snapshot was
    // delivered.
    for (const Case& c : {Case{"UnavailableAtStart", 503, false}, Case{"RefusedAtStart", 403, false},
                          Case{"RefusedLater", 403, true}}) {
        SCOPED_TRACE(c.name);
        // The server is shared across iterations, so its failure status is reset before seeding
        // the document.
        server.setFailureStatus(0);
        server.setDocument(path, {{"assignments", text("v1")}});
        auto subscription = client->follow(collection, QStringLiteral("u1"), mask);
        Recorder recorder(*subscription);
        // Without snapshotFirst the store already fails on the first read, so the first result is
        // the error.
        if (!c.snapshotFirst)
            server.setFailureStatus(c.status);
        subscription->start();
        ASSERT_TRUE(waitFor([&] { return recorder.results.size() == 1; }));
        // Two more failing polls follow; the size check below shows they add no second error.
        server.setFailureStatus(c.status);
        nextPoll(recorder);
        nextPoll(recorder);

        // The error sits at index 1 after the v1 snapshot for RefusedLater, else at index 0; with
        // results.size() == errorAt + 1 it was reported once.
        const size_t errorAt = c.snapshotFirst ? 1 : 0;
        ASSERT_EQ(recorder.results.size(), errorAt + 1);
        ASSERT_TRUE(recorder.isError(errorAt));
        const auto& error = std::get<DocumentStoreError>(recorder.results[errorAt]);
        // Only 503 is transient; a 403 is not, and is reported even after a snapshot, unlike the
        // silent 503 of the previous test.
        EXPECT_EQ(error.transient, c.status == 503);
        EXPECT_TRUE(error.details.contains(QString::number(c.status))) << error.details.toStdString();

        // After the failure, v1 is delivered again though unchanged since the last snapshot,
        // because an error came in between.
        server.setFailureStatus(0);
        nextPoll(recorder);
        ASSERT_EQ(recorder.results.size(), errorAt + 2);
        EXPECT_EQ(recorder.snapshot(errorAt + 1).fields, json({{"assignments", text("v1")}}));
    }
}

TEST_F(DocumentStoreClientTest, UnreachableStoreIsReportedAsATransientFailure)
{
    // The base URL points at local port 1, where the test expects no listener; replacing client
    // destroys the fixture's own.
    client = std::make_unique<DocumentStoreClient>(
        DocumentStoreSettings{QStringLiteral("http://127.0.0.1:1/v1"), FakeDocumentStore::projectId, "k", 20s}, clock);
    auto subscription = client->follow(collection, QStringLiteral("u1"), mask);
    Recorder recorder(*subscription);
    subscription->start();
    ASSERT_TRUE(waitFor([&] { return recorder.results.size() == 1; }));
    ASSERT_TRUE(recorder.isError(0));
    EXPECT_TRUE(std::get<DocumentStoreError>(recorder.results[0]).transient);
    // A write to the same address fails as well.
    EXPECT_TRUE(std::holds_alternative<DocumentStoreError>(merge({{"assignments", text("x")}})));
}

TEST_F(DocumentStoreClientTest, ReadsWaitForPendingWritesAndConfirmedWritesReachEverySubscription)
{
    server.setDocument(path, {{"assignments", text("v1")}});
    auto first = client->follow(collection, QStringLiteral("u1"), mask);
    auto second = client->follow(collection, QStringLiteral("u1"), mask);
    Recorder firstRecorder(*first);
    Recorder secondRecorder(*second);
    first->start();
    second->start();
    ASSERT_TRUE(waitFor([&] { return firstRecorder.results.size() == 1 && secondRecorder.results.size() == 1; }));

    // The held write keeps a write to u1 pending while polls are due.
    server.setHoldWrites(true);
    auto write = client->mergeFields(collection, QStringLiteral("u1"), {{"assignments", text("v2")}});
    ASSERT_TRUE(waitFor([&] { return server.heldWriteCount() == 1; }));
    // Another client changes the document meanwhile; what a read sees now is about to be overwritten.
    server.setDocument(path, {{"assignments", text("other")}});
    // A poll's time passes, yet nothing is emitted: the read waits behind the pending write, so
    // "other" is never delivered.
    clock.advance(20s);
    QTest::qWait(50);
    EXPECT_EQ(firstRecorder.results.size(), 1u);

    // Once the write is confirmed, both subscriptions emit v2 from the write's result without a
    // poll being advanced.
    server.releaseHeldWrite();
    const DocumentResult result = QCoro::waitFor(std::move(write));
    ASSERT_TRUE(std::holds_alternative<DocumentSnapshot>(result));
    for (Recorder* recorder : {&firstRecorder, &secondRecorder}) {
        ASSERT_EQ(recorder->results.size(), 2u);
        EXPECT_EQ(recorder->snapshot(1).fields, json({{"assignments", text("v2")}}));
    }
    // The next poll reads v2, as already delivered, so nothing new is emitted.
    nextPoll(firstRecorder);
    EXPECT_EQ(firstRecorder.results.size(), 2u);
}

TEST_F(DocumentStoreClientTest, DestroyingASubscriptionStopsItsPolling)
{
    server.setDocument(path, {{"assignments", text("v1")}});
    auto subscription = client->follow(collection, QStringLiteral("u1"), mask);
    Recorder recorder(*subscription);
    subscription->start();
    ASSERT_TRUE(waitFor([&] { return recorder.results.size() == 1; }));
    // Destroys the subscription; the GET count is taken only afterwards, so it includes any read
    // already made.
    subscription.reset();
    const int reads = server.count("GET");
    clock.advance(100s);
    QTest::qWait(50);
    EXPECT_EQ(server.count("GET"), reads);
    // No timer is left registered on the fake clock, so polling cannot resume.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(DocumentStoreClientTest, AConditionalWriteIsMadeOnlyOverTheDocumentAsRead)
{
    // Each case sets how the document stands at write time and what the write expects to find.
    struct Case {
        const char* name;
        bool exists;        // the document exists when written
        bool expectMissing; // written over "no document"
        bool staleTime;     // written over an update time the document no longer has
        bool written;
    };
    for (const Case& c :
         {Case{"NoDocumentAsRead", false, true, false, true}, Case{"ADocumentAppearedSince", true, true, false, false},
          Case{"UnchangedSince", true, false, false, true}, Case{"ChangedSince", true, false, true, false},
          Case{"DeletedSince", false, false, true, false}}) {
        SCOPED_TRACE(c.name);
        // The document is rebuilt each iteration so readTime is the update time of a fresh write.
        server.setDocument(path, {{"assignments", text("old")}});
        const QString readTime = server.updateTime(path);
        // Rewriting the document gives it a new update time, leaving readTime stale for
        // ChangedSince and DeletedSince.
        if (c.staleTime)
            server.setDocument(path, {{"assignments", text("theirs")}});
        if (!c.exists)
            server.deleteDocument(path);
        // An engaged but empty QString asks for "no document"; otherwise the write is conditioned
        // on readTime. So ADocumentAppearedSince expects none but finds one and is refused.
        const std::optional<QString> expected = c.expectMissing ? QString() : readTime;

        const DocumentResult result = QCoro::waitFor(
            client->mergeFields(collection, QStringLiteral("u1"), {{"assignments", text("mine")}}, expected));

        if (c.written) {
            ASSERT_TRUE(std::holds_alternative<DocumentSnapshot>(result));
            EXPECT_EQ(server.fields(path)->at("assignments"), text("mine"));
        } else {
            ASSERT_TRUE(std::holds_alternative<DocumentStoreError>(result));
            EXPECT_TRUE(std::get<DocumentStoreError>(result).conflict);
            // value_or covers the deleted document: an empty object, whose missing "assignments"
            // becomes null json, which is not "mine".
            EXPECT_NE(server.fields(path).value_or(json::object()).value("assignments", json()), text("mine"));
        }
    }
}

TEST_F(DocumentStoreClientTest, AfterAFailedWriteSubscriptionsDeliverTheirNextReadEvenUnchanged)
{
    server.setDocument(path, {{"assignments", text("v1")}});
    auto subscription = client->follow(collection, QStringLiteral("u1"), mask);
    Recorder recorder(*subscription);
    subscription->start();
    ASSERT_TRUE(waitFor([&] { return recorder.results.size() == 1; }));

    // The failing write marks the subscription, even though its value v2 never reached the store.
    server.setFailureStatus(503);
    EXPECT_TRUE(std::holds_alternative<DocumentStoreError>(merge({{"assignments", text("v2")}})));
    nextPoll(recorder);
    EXPECT_EQ(recorder.results.size(), 1u) << "still failing: nothing to deliver";
    server.setFailureStatus(0);
    nextPoll(recorder);
    // The first successful read after the failed write is delivered although v1 is unchanged.
    ASSERT_EQ(recorder.results.size(), 2u) << "the store answers again: whoever waits hears of it";
    EXPECT_EQ(recorder.snapshot(1).fields, json({{"assignments", text("v1")}}));
    // Later unchanged reads are silent again.
    nextPoll(recorder);
    EXPECT_EQ(recorder.results.size(), 2u);

    // Forces the next read to be delivered even when unchanged, so the count rises to 3.
    subscription->deliverNextRead(); // as asked by whoever could not use the last one
    nextPoll(recorder);
    EXPECT_EQ(recorder.results.size(), 3u);
}

TEST_F(DocumentStoreClientTest, AOneShotReadGivesTheDocumentOrGivesUpAtItsTimeout)
{
    server.setDocument(path, {{"assignments", text("v1")}, {"other", text("hidden")}});
    // A one-shot read is masked like a followed read and carries the server's update time.
    const DocumentResult read = QCoro::waitFor(client->read(collection, QStringLiteral("u1"), mask, 20s));
    ASSERT_TRUE(std::holds_alternative<DocumentSnapshot>(read));
    EXPECT_EQ(std::get<DocumentSnapshot>(read).fields, json({{"assignments", text("v1")}}));
    EXPECT_EQ(std::get<DocumentSnapshot>(read).updateTime, server.updateTime(path));

    // Listening on port 0 picks a free local port, read back with serverPort().
    QTcpServer silent; // accepts, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    client = std::make_unique<DocumentStoreClient>(
        DocumentStoreSettings{QStringLiteral("http://127.0.0.1:%1/v1").arg(silent.serverPort()),
                              FakeDocumentStore::projectId, "k", 20s},
        clock);
    auto running = client->read(collection, QStringLiteral("u1"), mask, 20s);
    // Waits in real time until the client's connection is accepted, so the deadline runs on an
    // open request.
    ASSERT_TRUE(waitFor([&] { return silent.hasPendingConnections(); }));
    // At 19 s of fake time the read is still pending; the final second makes it fail as
    // unanswered.
    clock.advance(19s);
    EXPECT_FALSE(running.isReady());
    clock.advance(1s);
    const DocumentResult late = QCoro::waitFor(std::move(running));
    ASSERT_TRUE(std::holds_alternative<DocumentStoreError>(late));
    EXPECT_TRUE(std::get<DocumentStoreError>(late).unanswered);
}

// The answer is hostile input: no shape of the body, and no nesting, ends the app. Only a 404
// whose error says "NOT_FOUND" is a missing document.
TEST(DocumentStoreAnswer, EveryShapeOfAnswerBecomesASnapshotOrAFailure)
{
    // 100,000 opening brackets then 100,000 closing ones, nesting far deeper than any real answer.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // A case whose snapshot is nullopt must fail. A 404 is a missing document only when
    // error.status is the text "NOT_FOUND", in an object or a list's first item. A 200 needs a
    // fields object and a zone-free, real update time; nine fraction digits are accepted.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        std::optional<DocumentSnapshot> snapshot; // nullopt: a failure
    } cases[] = {
        {"missing document", 404, R"({"error":{"code":404,"status":"NOT_FOUND"}})", DocumentSnapshot{}},
        {"missing document in a list", 404, R"([{"error":{"status":"NOT_FOUND"}}])", DocumentSnapshot{}},
        {"404 with an empty error", 404, R"({"error":{}})", std::nullopt},
        {"404 with other keys only", 404, R"({"error":{"code":404,"message":"gone"}})", std::nullopt},
        {"404 with a status that is a number", 404, R"({"error":{"status":404}})", std::nullopt},
        {"404 with an error text", 404, R"({"error":"NOT_FOUND"})", std::nullopt},
        {"404 with an empty list", 404, "[]", std::nullopt},
        {"404 with deep nesting", 404, deep, std::nullopt},
        {"document", 200, R"({"fields":{"assignments":{"stringValue":"x"}},"updateTime":"2024-03-05T14:07:00.5Z"})",
         DocumentSnapshot{true, {{"assignments", {{"stringValue", "x"}}}}, QStringLiteral("2024-03-05T14:07:00.5Z")}},
        {"document without fields", 200, R"({"name":"n","updateTime":"9999-12-31T23:59:59.999999999Z"})",
         DocumentSnapshot{true, json::object(), QStringLiteral("9999-12-31T23:59:59.999999999Z")}},
        // Answers are put in order by their update time.
        {"document without an update time", 200, R"({"fields":{}})", std::nullopt},
        {"update time that is a number", 200, R"({"fields":{},"updateTime":5})", std::nullopt},
        {"update time that is no time", 200, R"({"fields":{},"updateTime":"t1"})", std::nullopt},
        {"update time of an impossible day", 200, R"({"fields":{},"updateTime":"2024-02-30T14:07:00Z"})", std::nullopt},
        {"update time with a zone", 200, R"({"fields":{},"updateTime":"2024-03-05T14:07:00+01:00"})", std::nullopt},
        {"fields that are a list", 200, R"({"fields":[]})", std::nullopt},
        {"fields nested 100,000 deep", 200, R"({"fields":{"a":)" + deep + "}}", std::nullopt},
        {"a list", 200, "[1]", std::nullopt},
        {"not JSON", 200, "{", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // readAnswer is static and needs no client or server; the third argument is an empty
        // QString.
        const DocumentResult result = DocumentStoreClient::readAnswer(c.status, c.body, QString());
        if (c.snapshot) {
            ASSERT_TRUE(std::holds_alternative<DocumentSnapshot>(result));
            EXPECT_EQ(std::get<DocumentSnapshot>(result), *c.snapshot);
        } else {
            ASSERT_TRUE(std::holds_alternative<DocumentStoreError>(result));
            // Every unreadable answer is a non-transient failure, however malformed the body.
            EXPECT_FALSE(std::get<DocumentStoreError>(result).transient);
            // An answer to a write that cannot be read leaves open whether the write was made.
            EXPECT_EQ(std::get<DocumentStoreError>(result).unanswered, c.status == 200);
        }
    }
}

namespace
{

// The first result a new subscription to the document delivers.
QCoro::Task<DocumentResult> firstFollowed(DocumentStoreClient* client)
{
    // The subscription is destroyed when the coroutine ends, just after its first emission.
    const auto subscription = client->follow(collection, QStringLiteral("u1"), mask);
    subscription->start();
    // Awaits the changed signal, so the result is the first DocumentResult emitted, snapshot or
    // error.
    co_return co_await qCoro(subscription.get(), &DocumentSubscription::changed);
}

} // namespace

// An answer of the store that never ends fails a read, a write and a followed read as a store
// that did not answer (worth retrying, maybe written): at its 4 MiB cap before any time passed
// or, trickled, at its deadline (60 s; a one-shot read's own time). Its connection is closed, and
// the client goes on: the same call then reads or writes the document.
TEST(DocumentStoreAnswers, AnAnswerThatNeverEndsFailsTheCallAsUnansweredAndTheClientGoesOn)
{
    // Each operation carries the deadline it is expected to fail at: the one-shot read its own 20
    // s, the write and followed read DocumentStoreClient::answerDeadline.
    const struct {
        const char* name;
        std::function<QCoro::Task<DocumentResult>(DocumentStoreClient*)> call;
        std::chrono::milliseconds deadline;
    } operations[] = {
        {"one-shot read",
         [](DocumentStoreClient* client) { return client->read(collection, QStringLiteral("u1"), mask, 20s); }, 20s},
        {"write",
         [](DocumentStoreClient* client) {
             return client->mergeFields(collection, QStringLiteral("u1"), {{"assignments", text("x")}});
         },
         DocumentStoreClient::answerDeadline},
        {"followed read", firstFollowed, DocumentStoreClient::answerDeadline},
    };
    for (const auto& operation : operations) {
        // Every operation is run against every endless answer shape.
        for (const auto& c : LoopbackHttpServer::endlessCases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(operation.name);
            // A fresh clock, host and client per pairing, so one pairing's timers and connections
            // never reach the next.
            FakeClock clock;
            LoopbackHttpServer host(LoopbackHttpServer::endless(c.framing));
            ASSERT_TRUE(host.start());
            DocumentStoreClient client(
                DocumentStoreSettings{host.url(QStringLiteral("/v1")), FakeDocumentStore::projectId, "k", 20s}, clock);

            std::optional<DocumentResult> result;
            // The call runs while keepAnswering feeds it, until result has a value.
            auto call = startTask(operation.call(&client), result);
            // took is the fake time keepAnswering needed until the call ended.
            const auto took = host.keepAnswering(clock, c, [&] { return result.has_value(); });

            ASSERT_TRUE(result.has_value());
            const auto* error = std::get_if<DocumentStoreError>(&*result);
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->transient);
            EXPECT_TRUE(error->unanswered);
            // Trickled answers end at the operation's deadline; the others hit the size cap with
            // no fake time passed.
            EXPECT_EQ(took, c.trickled ? operation.deadline : 0ms);
            EXPECT_TRUE(waitUntil([&] { return host.openConnectionCount() == 0; })) << "its connection stays open";
            // The same client, on a now answering host, must complete the same call, so the
            // failure left nothing stuck.
            host.setHandler(LoopbackHttpServer::always(
                200, R"({"fields":{"assignments":{"stringValue":"x"}},"updateTime":"2024-03-05T14:07:00.5Z"})"));
            const DocumentResult next = runTask(operation.call(&client));
            ASSERT_TRUE(std::holds_alternative<DocumentSnapshot>(next));
            EXPECT_EQ(std::get<DocumentSnapshot>(next).fields, json({{"assignments", text("x")}}));
        }
    }
}
