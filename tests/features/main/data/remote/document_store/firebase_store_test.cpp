/*
 * Tests FirebaseStore, built on a DocumentStoreClient and a FakeClock, against a
 * FakeDocumentStore. Saving a list writes it as a base64 Fernet token in the document's
 * "assignments" field; reads and feeds decrypt it back to AssignmentDto lists or an
 * AssignmentsError. Tokens use the key from AssignmentsKey::fernetKey(email, userId), so helpers
 * can plant tokens and read stored ones. SetUp routes LogHub records into logs for warning checks,
 * and TearDown clears the sink.
 */
#include "features/main/data/remote/firebase_store.h"

#include "features/main/data/remote/assignments_key.h"
#include "features/main/data/remote/document_store_client.h"
#include "features/main/data/remote/fernet.h"
#include "services/generic/logger.h"
#include "support/fake_clock.h"
#include "support/fake_document_store.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Lets gtest print AssignmentDto values through toString in failure messages.
void PrintTo(const AssignmentDto& dto, std::ostream* os)
{
    *os << dto.toString().toStdString();
}

namespace
{

const QString email = QStringLiteral("coach@example.com");
const QString userId = QStringLiteral("user-1");
// The collection plus userId; the document every fixture call reads or writes.
const QString path = QStringLiteral("tavrick-users/user-1");

class FirebaseStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        store = makeStore(server.baseUrl());
        LogHub::setSink([this](const LogRecord& record) { logs.push_back(record); });
    }
    // Clears the sink, since the lambda captures this fixture, which is gone after the test.
    void TearDown() override { LogHub::setSink({}); }

    std::unique_ptr<FirebaseStore> makeStore(const QString& baseUrl)
    {
        // The client and store share the one fixture clock, so a single advance moves polls and
        // timeouts alike.
        return std::make_unique<FirebaseStore>(
            std::make_unique<DocumentStoreClient>(
                DocumentStoreSettings{baseUrl, FakeDocumentStore::projectId, QStringLiteral("key"), 20s}, clock),
            clock);
    }

    FirebaseStoreResult save(const QList<Assignment>& list, const QString& id = userId)
    {
        return QCoro::waitFor(store->saveAssignments(list, email, id));
    }

    std::optional<AssignmentsUpdate> firstUpdate(const QString& id = userId)
    {
        auto feed = store->assignmentsChanges(email, id);
        // Starts a fresh feed and waits up to 20 s of fake time for its first update; nullopt
        // means none came.
        return QCoro::waitFor(feed->first(20s));
    }

    // The raw token bytes the document holds.
    QByteArray storedToken()
    {
        const auto fields = server.fields(path);
        // at() throws if the document or field is missing; the field's text is base64 and is
        // decoded to the raw token.
        return QByteArray::fromBase64(
            QByteArray::fromStdString(fields->at("assignments").at("stringValue").get<std::string>()));
    }

    json encryptedField(const QByteArray& plaintext, qint64 time)
    {
        // Encrypts with the given time, so tests can plant tokens stamped at or after the clock's
        // time.
        const QByteArray token = Fernet(AssignmentsKey::fernetKey(email, userId)).encrypt(plaintext, time);
        return {{"stringValue", token.toBase64().toStdString()}};
    }

    // The clock starts at 1709647620 seconds since the epoch; stored tokens carry this time.
    FakeClock clock{QDateTime::fromSecsSinceEpoch(1709647620, Qt::UTC)};
    FakeDocumentStore server;
    std::unique_ptr<FirebaseStore> store;
    std::vector<LogRecord> logs;
};

} // namespace

TEST_F(FirebaseStoreTest, SavesEncryptedListMergedIntoTheDocumentAndReadsItBack)
{
    server.setDocument(path, {{"other", {{"stringValue", "kept"}}}});
    // The third member of each Assignment is not among what gets stored.
    const QList<Assignment> list{{"B2", "y", QDateTime::fromSecsSinceEpoch(5)}, {"A1", "007", std::nullopt}};

    EXPECT_EQ(toString(save(list)), "StoreResult.success()");
    EXPECT_EQ(server.fields(path)->at("other"), json({{"stringValue", "kept"}}));
    const QByteArray token = storedToken();
    // Bytes 1 to 8 are then checked as the clock's seconds in big-endian hex, padded to 16 digits.
    EXPECT_EQ(quint8(token.at(0)), 0x80);
    // The token's time is the clock's, and nothing but sensor name and athlete id is stored.
    EXPECT_EQ(token.mid(1, 8).toHex(), QByteArray::number(1709647620, 16).rightJustified(16, '0'));
    // Decrypting at the clock's time gives a JSON array with one single-key object per assignment,
    // in list order.
    EXPECT_EQ(Fernet(AssignmentsKey::fernetKey(email, userId)).decrypt(token, 1709647620),
              R"([{"B2":"y"},{"A1":"007"}])");

    const auto update = firstUpdate();
    ASSERT_TRUE(update);
    EXPECT_EQ(std::get<QList<AssignmentDto>>(*update), (QList<AssignmentDto>{{"B2", "y"}, {"A1", "007"}}));
}

TEST_F(FirebaseStoreTest, SavingTwiceWritesDifferentTextsOfTheSameList)
{
    const QList<Assignment> list{{"A1", "x", std::nullopt}};
    save(list);
    const auto first = server.fields(path);
    // Saving the same list again stores a different text, yet it reads back as the same list.
    save(list);
    EXPECT_NE(server.fields(path), first);
    EXPECT_EQ(std::get<QList<AssignmentDto>>(*firstUpdate()), (QList<AssignmentDto>{{"A1", "x"}}));

    // An empty list is stored as the token of "[]", not by removing the field.
    save({});
    EXPECT_EQ(Fernet(AssignmentsKey::fernetKey(email, userId)).decrypt(storedToken(), 1709647620), "[]");
}

TEST_F(FirebaseStoreTest, ReadsEachKindOfStoredValue)
{
    struct Case {
        const char* name;
        std::optional<json> fields; // none: no document
        AssignmentsUpdate expected;
    };
    // No document, no field, a null value or "[]" all read as an empty list. Only the first key of
    // an object is kept. A token stamped 61 s past the clock is refused as "Invalid token".
    const std::vector<Case> cases{
        {"NoDocument", std::nullopt, QList<AssignmentDto>{}},
        {"NoField", json{{"other", {{"stringValue", "x"}}}}, QList<AssignmentDto>{}},
        {"Null", json{{"assignments", {{"nullValue", nullptr}}}}, QList<AssignmentDto>{}},
        {"EmptyList", json{{"assignments", encryptedField("[]", 1709647620)}}, QList<AssignmentDto>{}},
        {"TwoEntryObject", json{{"assignments", encryptedField(R"([{"A1":"x","B2":"y"}])", 1709647620)}},
         QList<AssignmentDto>{{"A1", "x"}}},
        {"NumericAthleteId", json{{"assignments", encryptedField(R"([{"A1":1}])", 1709647620)}},
         AssignmentsError{"The athlete id of an assignment is not a text"}},
        {"NumericField", json{{"assignments", {{"integerValue", "5"}}}},
         AssignmentsError{"The assignments field is not a text"}},
        {"TokenFromTheFuture", json{{"assignments", encryptedField("[]", 1709647620 + 61)}},
         AssignmentsError{"Invalid token"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleted first, so the NoDocument case sees none left from earlier cases.
        server.deleteDocument(path);
        if (c.fields)
            server.setDocument(path, *c.fields);
        const auto update = firstUpdate();
        ASSERT_TRUE(update);
        EXPECT_EQ(*update, c.expected);
    }
}

TEST_F(FirebaseStoreTest, FeedFollowsChangesFromOtherComputers)
{
    auto feed = store->assignmentsChanges(email, userId);
    std::vector<AssignmentsUpdate> updates;
    QObject::connect(feed.get(), &AssignmentsFeed::changed, feed.get(),
                     [&](const AssignmentsUpdate& update) { updates.push_back(update); });
    feed->start();
    // The first update comes from the first read after start(), here an empty list since there is
    // no document.
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates.size() == 1; }, 20'000));

    server.setDocument(path, {{"assignments", encryptedField(R"([{"A1":"x"}])", 1709647620)}});
    // One 20 s advance brings the next poll, which sees the planted token.
    clock.advance(20s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates.size() == 2; }, 20'000));
    EXPECT_EQ(updates[0], AssignmentsUpdate(QList<AssignmentDto>{}));
    EXPECT_EQ(updates[1], AssignmentsUpdate(QList<AssignmentDto>{{"A1", "x"}}));
}

TEST_F(FirebaseStoreTest, FailedWriteIsLoggedAndReturnedWithDetails)
{
    server.setFailureStatus(403);
    const FirebaseStoreResult result = save({{"A1", "x", std::nullopt}});
    ASSERT_TRUE(std::holds_alternative<FirebaseStoreFailure>(result));
    const auto& failure = std::get<FirebaseStoreFailure>(result);
    // errorMsg stays empty; the store's answer is in errorDetails.
    EXPECT_FALSE(failure.errorMsg);
    EXPECT_TRUE(failure.errorDetails.startsWith(QStringLiteral("The document store answered 403")))
        << failure.errorDetails.toStdString();
    // The details contain a blank line after the leading "answered 403" text.
    EXPECT_TRUE(failure.errorDetails.contains(QStringLiteral("\n\n")));
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().loggerName, "FirebaseStore");
    EXPECT_EQ(logs.back().level, LogLevel::warning);
}

TEST_F(FirebaseStoreTest, UnusableUserIdsFailWithoutARequest)
{
    // The empty id, ".." and "." fail before any request: the save with a FirebaseStoreFailure,
    // the feed with an AssignmentsError.
    for (const QString& id : {QString(), QStringLiteral(".."), QStringLiteral(".")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(std::holds_alternative<FirebaseStoreFailure>(save({}, id)));
        const auto update = firstUpdate(id);
        ASSERT_TRUE(update);
        EXPECT_TRUE(std::holds_alternative<AssignmentsError>(*update));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FirebaseStoreTest, FirstUpdateGivesUpWhenTheStoreNeverAnswers)
{
    QTcpServer silent; // accepts connections, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    store = makeStore(QStringLiteral("http://127.0.0.1:%1/v1").arg(silent.serverPort()));
    auto feed = store->assignmentsChanges(email, userId);
    auto first = feed->first(20s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 20'000));
    // At 19 s of fake time nothing is ready; at 20 s first() gives nullopt instead of waiting on.
    clock.advance(19s);
    EXPECT_FALSE(first.isReady());
    clock.advance(1s);
    EXPECT_FALSE(QCoro::waitFor(std::move(first)).has_value());
}

TEST_F(FirebaseStoreTest, AWriteMarkedAsOneComputersIsReadBackOnlyByThatComputer)
{
    server.setDocument(path, {{"other", {{"stringValue", "kept"}}}});
    const QString readBefore = server.updateTime(path);
    // Conditioned on readBefore and marked with id "c0ffee" and number 7, written as the field
    // "assignmentsWrite_c0ffee".
    const FirebaseStoreResult saved = QCoro::waitFor(store->saveAssignments(
        {{"A1", "x", std::nullopt}}, email, userId, readBefore, FirebaseStore::WriteMark{QStringLiteral("c0ffee"), 7}));
    ASSERT_TRUE(std::holds_alternative<FirebaseStoreSuccess>(saved));
    // A successful save returns the document's new update time.
    EXPECT_EQ(std::get<FirebaseStoreSuccess>(saved).updateTime, server.updateTime(path));
    EXPECT_EQ(server.fields(path)->at("assignmentsWrite_c0ffee"), json({{"integerValue", "7"}}));
    EXPECT_EQ(server.fields(path)->at("other"), json({{"stringValue", "kept"}}));

    const CloudRead mine = QCoro::waitFor(store->readAssignments(email, userId, QStringLiteral("c0ffee"), 20s));
    EXPECT_EQ(mine, CloudRead(CloudAssignments{{{"A1", "x"}}, server.updateTime(path), 7}));
    // A read naming another id sees writeMark 0, though the list is the same.
    const CloudRead theirs = QCoro::waitFor(store->readAssignments(email, userId, QStringLiteral("beef"), 20s));
    EXPECT_EQ(std::get<CloudAssignments>(theirs).writeMark, 0);
    EXPECT_EQ(std::get<QList<AssignmentDto>>(*firstUpdate()), (QList<AssignmentDto>{{"A1", "x"}}));

    // Over a list read before that write: refused, nothing written.
    const FirebaseStoreResult stale = QCoro::waitFor(store->saveAssignments({}, email, userId, readBefore));
    // The list was read before the marked write, so the update time no longer matches and the save
    // reports changedMeanwhile.
    ASSERT_TRUE(std::holds_alternative<FirebaseStoreFailure>(stale));
    EXPECT_TRUE(std::get<FirebaseStoreFailure>(stale).changedMeanwhile);
    EXPECT_EQ(std::get<QList<AssignmentDto>>(*firstUpdate()), (QList<AssignmentDto>{{"A1", "x"}}));
}

TEST_F(FirebaseStoreTest, AReadOfAnUnreadableOrUnreachableDocumentIsAnError)
{
    // A field that is no token makes readAssignments return an AssignmentsError.
    server.setRawField(path, QStringLiteral("assignments"), {{"stringValue", "not a token"}});
    EXPECT_TRUE(
        std::holds_alternative<AssignmentsError>(QCoro::waitFor(store->readAssignments(email, userId, {}, 20s))));
    server.deleteDocument(path);
    // A missing document reads as a default CloudAssignments, not as an error.
    EXPECT_EQ(QCoro::waitFor(store->readAssignments(email, userId, {}, 20s)), CloudRead(CloudAssignments{}));
    server.setFailureStatus(503);
    const CloudRead down = QCoro::waitFor(store->readAssignments(email, userId, {}, 20s));
    ASSERT_TRUE(std::holds_alternative<AssignmentsError>(down));
    // A failing store also gives an AssignmentsError, and its message names the status.
    EXPECT_TRUE(std::get<AssignmentsError>(down).message.contains("503"));
}
