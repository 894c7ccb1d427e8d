/*
 * Tests HttpClient against a FakeCloud server started for each test, covering key order in JSON
 * bodies, how answers are decoded and failures classified, refused and closed connections,
 * redirects and which headers follow them, the inactivity timeout, streamed file bodies,
 * interceptor ordering and error handlers, and the masked text of mapErrorDetails. Each request
 * goes through outcomeOf, which turns a thrown HttpError into a value, so a test inspects success
 * and failure the same way. run blocks until the request ends. Tests that must move a fake clock
 * or start several requests at once use collect instead and poll its result with waitUntil.
 */
#include "features/common/data/remote/error_details.h"
#include "features/common/data/remote/http_client.h"
#include "services/generic/clock.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/wait_until.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace
{

using Outcome = std::variant<HttpResponse, HttpError>;

// The answer, or the failure the request ended with (QCoro::waitFor cannot carry an exception).
QCoro::Task<Outcome> outcomeOf(HttpClient* client, RequestOptions request)
{
    // Only HttpError is caught here; any other exception still leaves the task and fails the test.
    try {
        co_return co_await client->request(std::move(request));
    } catch (const HttpError& error) {
        co_return error;
    }
}

// Fills the caller's optional once the request ends, so the caller keeps both it and the returned
// task alive and polls the optional rather than blocking.
QCoro::Task<> collect(HttpClient* client, RequestOptions request, std::optional<Outcome>* into)
{
    *into = co_await outcomeOf(client, std::move(request));
}

class HttpClientTest : public testing::Test
{
protected:
    // Every test needs the fake server listening; if it cannot start, the test stops here instead
    // of failing later with a connection error.
    void SetUp() override { ASSERT_TRUE(cloud.start()); }

    // Requests built here go to the fake server's API base, so the path "/echo" becomes that base
    // followed by "/echo"; the body defaults to an empty RequestBody.
    RequestOptions options(const QByteArray& method, const QString& path, RequestBody body = {})
    {
        RequestOptions request;
        request.method = method;
        request.url = QUrl(cloud.apiBaseUrl() + path);
        request.body = std::move(body);
        return request;
    }

    // QCoro::waitFor runs an event loop until the task ends, so the fake server, which shares this
    // thread, can answer meanwhile.
    Outcome run(HttpClient& client, RequestOptions request)
    {
        return QCoro::waitFor(outcomeOf(&client, std::move(request)));
    }

    FakeCloud cloud;
    // Real time for most tests; the timeout test builds its own client on a FakeClock.
    SystemClock clock;
};

TEST_F(HttpClientTest, JsonBodyIsSentWithItsKeysInOrder)
{
    cloud.script("POST", "/echo", {FakeCloud::Reply::json(200, {{"ok", true}})});
    HttpClient client(clock);
    ordered_json body;
    body["zeta"] = 1;
    body["alpha"] = "two";
    body["mid"] = ordered_json{{"b", 1}, {"a", 2}};
    const auto result = run(client, options("POST", "/echo", body));

    ASSERT_TRUE(std::holds_alternative<HttpResponse>(result));
    EXPECT_EQ(std::get<HttpResponse>(result).body, (ordered_json{{"ok", true}}));
    ASSERT_EQ(cloud.requests().size(), 1);
    // Insertion order must survive into the bytes sent: sorted keys would put "alpha" first and
    // "a" before "b" inside "mid".
    EXPECT_EQ(cloud.requests()[0].body, R"({"zeta":1,"alpha":"two","mid":{"b":1,"a":2}})");
    EXPECT_EQ(cloud.requests()[0].header("content-type"), "application/json");
}

// One scripted reply and what the client must make of it; `body` is compared with the dump of the
// decoded body, so a text answer appears as a quoted JSON string.
struct AnswerCase {
    const char* name;
    FakeCloud::Reply reply;
    bool succeeds;
    int status;           // 0: no answer
    const char* body;     // JSON of the decoded body
    HttpError::Kind kind; // when it fails
    // Lets gtest show a failing case by its name instead of dumping the struct's bytes.
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

// 256 nested lists: as deep as an answer may nest.
const std::string nestedToTheLimit = std::string(256, '[') + std::string(256, ']');

// A JSON answer of `levels` nested lists.
FakeCloud::Reply nestedJson(int status, int levels)
{
    // Builds `levels` opening brackets then as many closing ones, so levels 2 gives "[[]]"; the
    // JSON content type makes the client try to parse it.
    FakeCloud::Reply reply = FakeCloud::Reply::text(status, QByteArray(levels, '[') + QByteArray(levels, ']'));
    reply.contentType = "application/json";
    return reply;
}

class HttpClientAnswers : public HttpClientTest, public testing::WithParamInterface<AnswerCase>
{
};

TEST_P(HttpClientAnswers, DecodesAnswersAndClassifiesFailures)
{
    // Each case gets a fresh client and the same "/thing" route, scripted with that case's reply.
    const AnswerCase& c = GetParam();
    cloud.script("GET", "/thing", {c.reply});
    HttpClient client(clock);
    const auto result = run(client, options("GET", "/thing"));

    if (c.succeeds) {
        ASSERT_TRUE(std::holds_alternative<HttpResponse>(result));
        EXPECT_EQ(std::get<HttpResponse>(result).statusCode, c.status);
        EXPECT_EQ(std::get<HttpResponse>(result).body.dump(), c.body);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<HttpError>(result));
    const HttpError& error = std::get<HttpError>(result);
    EXPECT_EQ(error.kind(), c.kind);
    // A status of 0 marks a failure that never got an answer, so the error must carry no response
    // at all.
    if (c.status == 0) {
        EXPECT_FALSE(error.response().has_value());
    } else {
        ASSERT_TRUE(error.response().has_value());
        EXPECT_EQ(error.response()->statusCode, c.status);
        EXPECT_EQ(error.response()->body.dump(), c.body);
    }
}

// Case names double as test names through the generator passed last.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientAnswers,
    testing::Values(AnswerCase{"JsonObject", FakeCloud::Reply::json(200, {{"a", 1}}), true, 200, R"({"a":1})", {}},
                    AnswerCase{"JsonList", FakeCloud::Reply::json(201, {1, 2}), true, 201, "[1,2]", {}},
                    AnswerCase{"NoBody", FakeCloud::Reply::empty(204), true, 204, "null", {}},
                    AnswerCase{"TextBody", FakeCloud::Reply::text(200, "hello"), true, 200, R"("hello")", {}},
                    AnswerCase{"BrokenJsonKeptAsText",
                               [] {
                                   // Marked as JSON yet not parseable: the client must keep the
                                   // raw text as a JSON string instead of failing.
                                   auto r = FakeCloud::Reply::text(200, "{not json");
                                   r.contentType = "application/json";
                                   return r;
                               }(),
                               true,
                               200,
                               R"("{not json")",
                               {}},
                    AnswerCase{"Status400WithJson", FakeCloud::Reply::json(400, {{"userMessage", "No"}}), false, 400,
                               R"({"userMessage":"No"})", HttpError::Kind::badResponse},
                    AnswerCase{"Status500WithText", FakeCloud::Reply::text(500, "boom"), false, 500, R"("boom")",
                               HttpError::Kind::badResponse},
                    AnswerCase{"Status404WithoutBody", FakeCloud::Reply::empty(404), false, 404, "null",
                               HttpError::Kind::badResponse},
                    AnswerCase{"NestedToTheLimit", nestedJson(200, 256), true, 200, nestedToTheLimit.c_str(), {}},
                    // Refused unread: the failure keeps the status, so a 401 still renews the token.
                    AnswerCase{"NestedTooDeepRefused", nestedJson(200, 100000), false, 200, "null",
                               HttpError::Kind::badResponse},
                    AnswerCase{"NestedTooDeepFailureRefused", nestedJson(401, 20000), false, 401, "null",
                               HttpError::Kind::badResponse},
                    AnswerCase{"ClosedWithoutAnswer",
                               [] {
                                   // A reply that only closes the connection, which must end as a
                                   // connection error with no status.
                                   FakeCloud::Reply r;
                                   r.closeEarly = true;
                                   return r;
                               }(),
                               false, 0, "", HttpError::Kind::connectionError}),
    [](const auto& info) { return std::string(info.param.name); });

// Port 0 lets the system pick a free port; closing the probe right after leaves a port where the
// connection is refused.
TEST_F(HttpClientTest, RefusedConnectionIsAConnectionErrorWithoutAnswer)
{
    HttpClient client(clock);
    RequestOptions request = options("GET", "/x");
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    request.url.setPort(probe.serverPort());
    probe.close(); // nothing listens there any more
    const auto result = run(client, request);
    ASSERT_TRUE(std::holds_alternative<HttpError>(result));
    EXPECT_EQ(std::get<HttpError>(result).kind(), HttpError::Kind::connectionError);
    EXPECT_FALSE(std::get<HttpError>(result).response());
}

// Both POST and GET are scripted to close early so that a repeat with either method would reach
// the server and raise the count above one.
TEST_F(HttpClientTest, AnUploadBeginThatGetsNoAnswerIsSentOnce)
{
    HttpClient client(clock);
    FakeCloud::Reply closed;
    closed.closeEarly = true;
    for (const QByteArray method : {"POST", "GET"})
        cloud.script(method, "/begin", {closed});

    // No answer after the request was sent must not lead to a second POST, since the server may
    // already have acted on it.
    const auto posted = run(client, options("POST", "/begin", ordered_json{{"fileName", "a.asi"}}));

    ASSERT_TRUE(std::holds_alternative<HttpError>(posted));
    EXPECT_EQ(std::get<HttpError>(posted).kind(), HttpError::Kind::connectionError);
    EXPECT_EQ(cloud.count("/begin"), 1) << "the POST was sent again";
}

TEST_F(HttpClientTest, RedirectsAreFollowedButCredentialsStayWithTheOrigin)
{
    // Credentials must reach the redirect target only when scheme, host and port all match the
    // first request.
    FakeCloud other; // another port: another origin
    ASSERT_TRUE(other.start());
    struct Case {
        const char* name;
        QString target;
        bool keepsCredentials;
    };
    const QList<Case> cases{
        {"SameOrigin", cloud.apiBaseUrl() + "/there", true},
        {"OtherPort", other.apiBaseUrl() + "/there", false},
        {"OtherHost", cloud.storageUrl("/there"), false}, // same server, another host name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both servers live across the cases, so earlier requests are dropped first or the count
        // of arrivals below would include them.
        cloud.clearRequests();
        other.clearRequests();
        FakeCloud::Reply moved = FakeCloud::Reply::empty(302);
        moved.headers = {{"Location", c.target.toUtf8()}};
        cloud.script("GET", "/here", {moved});
        // Both servers answer "/there", so the redirect succeeds wherever it lands and exactly one
        // of them records the request.
        for (FakeCloud* server : {&cloud, &other})
            server->script("GET", "/there", {FakeCloud::Reply::json(200, {{"ok", true}})});
        HttpClient client(clock);
        RequestOptions request = options("GET", "/here");
        // Canary values make any leak easy to spot; the check below looks only at whether the
        // headers arrived.
        request.headers.set("Authorization", "Bearer token-canary");
        request.headers.set("Cookie", "session=cookie-canary");

        const auto result = run(client, request);

        ASSERT_TRUE(std::holds_alternative<HttpResponse>(result));
        EXPECT_EQ(std::get<HttpResponse>(result).statusCode, 200);
        const QList<FakeCloud::Request> arrived = cloud.requests("/there") + other.requests("/there");
        ASSERT_EQ(arrived.size(), 1);
        EXPECT_EQ(arrived[0].hasHeader("authorization"), c.keepsCredentials);
        EXPECT_EQ(arrived[0].hasHeader("cookie"), c.keepsCredentials);
    }
}

// Builds a chain hop0 → hop1 → … → hop6 whose links alternate between 302 (even i) and 307 (odd
// i); following five redirects reaches hop5, whose redirect to hop6 would be the sixth, so the
// request fails and hop6 is never asked.
TEST_F(HttpClientTest, RedirectsEndAfterFive)
{
    HttpClient client(clock);
    for (int i = 0; i < 6; ++i) {
        FakeCloud::Reply moved = FakeCloud::Reply::empty(i % 2 ? 307 : 302);
        // Each Location is an absolute URL on the same server, so only the redirect count, not the
        // origin, ends the chain.
        moved.headers = {{"Location", cloud.apiBaseUrl().toUtf8() + "/hop" + QByteArray::number(i + 1)}};
        cloud.script("GET", QStringLiteral("/hop%1").arg(i), {moved});
    }
    cloud.script("GET", "/hop6", {FakeCloud::Reply::empty(200)});

    const auto result = run(client, options("GET", "/hop0"));

    ASSERT_TRUE(std::holds_alternative<HttpError>(result));
    EXPECT_EQ(cloud.count("/hop5"), 1);
    EXPECT_EQ(cloud.count("/hop6"), 0);
}

TEST_F(HttpClientTest, SilentServerTimesOutAfterInactivityOnly)
{
    FakeClock fakeClock;
    FakeCloud::Reply silent;
    silent.hang = true;
    cloud.script("GET", "/silent", {silent});
    HttpClient client(fakeClock);
    RequestOptions request = options("GET", "/silent");
    request.limits.inactivityTimeout = 30s;

    std::optional<Outcome> result;
    auto task = collect(&client, request, &result);
    // The inactivity timer can only run once the request is out, so the clock is moved only after
    // the server has seen it.
    ASSERT_TRUE(waitUntil([&] { return cloud.count("/silent") == 1; }));
    fakeClock.advance(29s);
    // Waiting on a condition that never holds just runs the event loop for 50 ms, giving any
    // timeout due at 29 s the chance to fire.
    waitUntil([] { return false; }, 50ms);
    EXPECT_FALSE(result.has_value()) << "gave up before 30 s without progress";

    // Brings the fake clock to exactly 30 s without progress, which must end the request with a
    // timeout and no response.
    fakeClock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<HttpError>(*result));
    EXPECT_EQ(std::get<HttpError>(*result).kind(), HttpError::Kind::timeout);
    EXPECT_FALSE(std::get<HttpError>(*result).response());
}

TEST_F(HttpClientTest, FileBodyIsStreamedWithItsLength)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rec.asi"));
    QByteArray content;
    // Byte values cycle every 251 bytes, a prime that divides no power-of-two block size, so a
    // block dropped, repeated or reordered changes the hash; 3 MiB plus 17 bytes also leaves a
    // partial last block.
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
        content.append(char(i * 31 % 251));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    HttpClient client(clock);
    RequestOptions request;
    request.method = "PUT";
    request.url = QUrl(cloud.storageUrl(QStringLiteral("/storage/rec")));
    request.headers.set("content-type", "application/octet-stream");
    request.headers.set("content-length", QByteArray::number(content.size()));
    request.body = FileBody{path, content.size()};
    cloud.installRestRoutes();
    // The fake keeps only 16 bytes of the body, so the whole upload is checked through its size
    // and SHA-256 instead.
    cloud.setKeptBodyLimit(16);

    const auto result = run(client, request);
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(result)) << std::get<HttpError>(result).what();
    ASSERT_EQ(cloud.requests().size(), 1);
    const FakeCloud::Request& received = cloud.requests()[0];
    EXPECT_EQ(received.host(), QStringLiteral("localhost"));
    EXPECT_EQ(received.bodySize, content.size());
    EXPECT_EQ(received.header("content-length"), QByteArray::number(content.size()));
    EXPECT_EQ(received.header("content-type"), "application/octet-stream");
    EXPECT_EQ(received.bodySha256, QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(received.body.size(), 16) << "the fake keeps only the start of large bodies";
}

// A file body that cannot be read must fail as an unknown error with nothing arriving at the
// server.
TEST_F(HttpClientTest, MissingFileFailsWithoutSending)
{
    HttpClient client(clock);
    RequestOptions request = options("PUT", "/storage/x", FileBody{QStringLiteral("/nonexistent/rec.asi"), 10});
    const auto result = run(client, request);
    ASSERT_TRUE(std::holds_alternative<HttpError>(result));
    EXPECT_EQ(std::get<HttpError>(result).kind(), HttpError::Kind::unknown);
    EXPECT_TRUE(cloud.requests().isEmpty());
}

// Records when each handler starts and ends; every handler waits a little before passing on.
class SlowInterceptor final : public Interceptor
{
public:
    explicit SlowInterceptor(QStringList& events) : events_(events) {}
    // Each step is keyed by the URL path, and the 15 ms sleep gives overlapping calls a chance to
    // interleave their start and end events.
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override
    {
        const QString id = options.url.path();
        events_ << QStringLiteral("request start ") + id;
        co_await QCoro::sleepFor(15ms);
        events_ << QStringLiteral("request end ") + id;
        co_return options;
    }
    QCoro::Task<ErrorStep> onError(HttpError error) override
    {
        const QString id = error.request().url.path();
        events_ << QStringLiteral("error start ") + id;
        co_await QCoro::sleepFor(15ms);
        events_ << QStringLiteral("error end ") + id;
        co_return error;
    }

private:
    QStringList& events_;
};

// Three requests start without waiting on each other and all get a 500, so the request handler and
// the error handler each run three times.
TEST_F(HttpClientTest, QueuedInterceptorHandlesOneEventOfAKindAtATimeInArrivalOrder)
{
    for (const char* path : {"/a", "/b", "/c"})
        cloud.script("GET", QString::fromLatin1(path), {FakeCloud::Reply::json(500, {{"p", path}})});
    HttpClient client(clock);
    QStringList events;
    client.addInterceptor(std::make_unique<SlowInterceptor>(events));

    std::optional<Outcome> results[3];
    auto a = collect(&client, options("GET", QStringLiteral("/a")), &results[0]);
    auto b = collect(&client, options("GET", QStringLiteral("/b")), &results[1]);
    auto c = collect(&client, options("GET", QStringLiteral("/c")), &results[2]);
    ASSERT_TRUE(waitUntil([&] { return results[0] && results[1] && results[2]; }));

    QStringList requestEvents;
    QStringList errorEvents;
    // Request and error events are split by prefix because the two kinds may interleave with each
    // other.
    for (const QString& e : events)
        (e.startsWith(QStringLiteral("request")) ? requestEvents : errorEvents) << e;
    // Request handling follows the order the requests were started, each call ending before the
    // next begins.
    EXPECT_EQ(requestEvents, (QStringList{"request start /a", "request end /a", "request start /b", "request end /b",
                                          "request start /c", "request end /c"}));
    ASSERT_EQ(errorEvents.size(), 6);
    // The order of the answers is not fixed, so error events are only checked in pairs: each start
    // is followed directly by its own end, which means no two error handlers overlapped.
    for (int i = 0; i < 6; i += 2) {
        EXPECT_TRUE(errorEvents[i].startsWith(QStringLiteral("error start")));
        EXPECT_EQ(errorEvents[i + 1], QString(errorEvents[i]).replace(QStringLiteral("start"), QStringLiteral("end")));
    }
}

// Completes every failed request with a made-up answer, or throws.
class ResolvingInterceptor final : public Interceptor
{
public:
    // Set after the interceptor is added, through the reference addInterceptor returns.
    bool throwInstead = false;
    QCoro::Task<ErrorStep> onError(HttpError error) override
    {
        if (throwInstead)
            throw std::runtime_error("handler broke");
        HttpResponse answer;
        answer.request = error.request();
        // A status no server sent, so the test can tell the made-up answer from a real one.
        answer.statusCode = 299;
        answer.body = "made up";
        co_return answer;
    }
};

// The 401 reaches the error handler, whose answer replaces the failure as the request's result.
TEST_F(HttpClientTest, ErrorHandlerCanCompleteTheRequestWithAnAnswer)
{
    cloud.script("GET", "/fail", {FakeCloud::Reply::json(401, {{"m", 1}})});
    HttpClient client(clock);
    client.addInterceptor(std::make_unique<ResolvingInterceptor>());
    const auto result = run(client, options("GET", "/fail"));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(result));
    EXPECT_EQ(std::get<HttpResponse>(result).statusCode, 299);
}

TEST_F(HttpClientTest, ErrorThrownByAHandlerBecomesAFailureWithItsStackTrace)
{
    cloud.script("GET", "/fail", {FakeCloud::Reply::json(401, {{"m", 1}})});
    HttpClient client(clock);
    // The reference refers to the interceptor just added, which is a ResolvingInterceptor, so the
    // static_cast holds.
    auto& resolving =
        static_cast<ResolvingInterceptor&>(client.addInterceptor(std::make_unique<ResolvingInterceptor>()));
    resolving.throwInstead = true;
    const auto result = run(client, options("GET", "/fail"));
    ASSERT_TRUE(std::holds_alternative<HttpError>(result));
    const HttpError& error = std::get<HttpError>(result);
    EXPECT_EQ(error.kind(), HttpError::Kind::unknown);
    EXPECT_TRUE(error.message().contains(QStringLiteral("handler broke")));
    ASSERT_TRUE(error.causeStackTrace().has_value());
    // The stack trace of the handler's exception must appear in the details text.
    EXPECT_TRUE(mapErrorDetails(error).contains(*error.causeStackTrace()));
}

// `expectedStart` is the request body, the status and a blank line, then, when there is one, the
// answer body and a blank line; for a GET answered by an empty 500 it is "null\n500\n\n".
struct DetailsCase {
    const char* name;
    QByteArray method;
    std::optional<ordered_json> body;
    FakeCloud::Reply reply;
    const char* expectedStart; // after "<METHOD> <address>\n"
    friend void PrintTo(const DetailsCase& c, std::ostream* os) { *os << c.name; }
};

class MapErrorDetails : public HttpClientTest, public testing::WithParamInterface<DetailsCase>
{
};

TEST_P(MapErrorDetails, DescribesTheExchangeWithSecretsMasked)
{
    const DetailsCase& c = GetParam();
    cloud.script(c.method, "/api/x", {c.reply});
    HttpClient client(clock);
    RequestBody body;
    if (c.body)
        body = *c.body;
    const auto result = run(client, options(c.method, "/api/x", body));
    ASSERT_TRUE(std::holds_alternative<HttpError>(result));
    const HttpError& error = std::get<HttpError>(result);
    const QString details = mapErrorDetails(error);
    // The details must begin with the method and full address, for example "GET " followed by the
    // base URL and "/api/x".
    const QString head = QString::fromLatin1(c.method) + QLatin1Char(' ') + cloud.apiBaseUrl() + "/api/x\n";
    EXPECT_TRUE(details.startsWith(head + QString::fromUtf8(c.expectedStart))) << details.toStdString();
    // The error's own stack trace must close the details, after a blank line.
    EXPECT_TRUE(details.endsWith(QStringLiteral("\n\n") + error.stackTrace()));
    // No canary may appear anywhere in the details, whether it came from the request body or the
    // answer.
    for (const char* secret : {"pw-canary", "at-canary", "rt-canary"})
        EXPECT_FALSE(details.contains(QLatin1String(secret))) << secret;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapErrorDetails,
    testing::Values(DetailsCase{"GetWith500", "GET", std::nullopt, FakeCloud::Reply::empty(500), "null\n500\n\n"},
                    DetailsCase{"PostWithMaskedPassword", "POST",
                                ordered_json{{"email", "a@b.c"}, {"password", "pw-canary"}},
                                FakeCloud::Reply::json(400, {{"userMessage", "Wrong"}}),
                                "{email: a@b.c, password: *****}\n400\n\n{userMessage: Wrong}\n\n"},
                    DetailsCase{"AnswerWithTokensMasked", "POST", ordered_json{{"refreshToken", "rt-canary"}},
                                FakeCloud::Reply::json(409, {{"accessToken", "at-canary"}, {"n", {1, 2}}}),
                                "{refreshToken: *****}\n409\n\n{accessToken: *****, n: [1, 2]}\n\n"},
                    DetailsCase{"TextAnswer", "GET", std::nullopt, FakeCloud::Reply::text(400, "bad thing"),
                                "null\n400\n\nbad thing\n\n"},
                    DetailsCase{"NoAnswer", "GET", std::nullopt,
                                [] {
                                    FakeCloud::Reply r;
                                    r.closeEarly = true;
                                    return r;
                                }(),
                                "null\n\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
