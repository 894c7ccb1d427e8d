/*
 * Tests HttpClient uploading a file body with PUT to local storage hosts. The cases cover answers
 * in many HTTP framings, an inactivity timeout, endless answers cut at their size cap or deadline,
 * and a large file over a slow link whose deadline counts from its last byte. ScriptedStorage
 * reads one whole request and then writes fixed bytes. SlowStorage shrinks its receive buffer, so
 * the test sets the pace of the upload piece by piece. sendInto stores the response or the
 * HttpError in an optional that the tests poll with waitUntil.
 */
#include "features/common/data/remote/http_client.h"
#include "services/generic/clock.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace std::chrono_literals;

namespace
{

using Outcome = std::variant<HttpResponse, HttpError>;

// Runs on the event loop: the caller keeps the returned task and `into` alive until `into` is set,
// which the tests do by holding it in `task`. Only an HttpError is turned into an outcome.
QCoro::Task<> sendInto(HttpClient* client, RequestOptions request, std::optional<Outcome>* into)
{
    try {
        *into = co_await client->request(std::move(request));
    } catch (const HttpError& error) {
        *into = error;
    }
}

// A storage server that reads one whole request (head and body) and then writes a fixed answer,
// closing the connection after it only when told to.
class ScriptedStorage final
{
public:
    // Listens on a loopback port the system picks, and feeds every accepted connection's data to
    // onData.
    ScriptedStorage(QByteArray answer, bool closeAfter) : answer_(std::move(answer)), closeAfter_(closeAfter)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
        });
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    const QByteArray& head() const { return head_; }
    qint64 bodySize() const { return bodySize_; }

private:
    // Collects bytes until the blank line that ends the head, reads Content-Length from the head
    // without regard to case, and answers once the body is complete. For example, 130 bytes
    // received with the head ending at 100 make 130 - 100 - 4 = 26 body bytes.
    void onData(QTcpSocket* socket)
    {
        received_ += socket->readAll();
        const qsizetype end = received_.indexOf("\r\n\r\n");
        if (end < 0 || answered_)
            return;
        head_ = received_.first(end);
        const qsizetype at = head_.toLower().indexOf("content-length:");
        // 15 is the length of "content-length:"; the value runs from there to the next carriage
        // return.
        const qint64 expected = head_.mid(at + 15, head_.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        bodySize_ = received_.size() - end - 4;
        if (bodySize_ < expected)
            return;
        // Once answered, onData returns before updating anything, so bodySize_ keeps the count at
        // answer time and no second answer is sent.
        answered_ = true;
        socket->write(answer_);
        if (closeAfter_)
            socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray answer_;
    bool closeAfter_;
    QByteArray received_;
    QByteArray head_;
    qint64 bodySize_ = 0;
    bool answered_ = false;
};

// A storage host at the end of a slow link: the system holds little of the request for it, and
// it takes the next piece only when the test says so. It answers once the whole body is in.
class SlowStorage final
{
public:
    // Built on a raw socket so that SO_RCVBUF can be set before listen(). The zeroed address
    // leaves port 0, so the system picks the port, and QTcpServer takes over the descriptor.
    SlowStorage()
    {
        // Set before listening, so the connection inherits it and the system does not grow it.
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int smallBuffer = 16 * 1024;
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &smallBuffer, sizeof smallBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0)
            ADD_FAILURE() << "cannot listen on the loopback interface";
        server_.setSocketDescriptor(listener);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            socket_ = server_.nextPendingConnection();
            // Capping Qt's read buffer at one piece makes Qt stop draining the kernel, so the
            // client's sending stalls until takeNextPiece reads.
            socket_->setReadBufferSize(pieceSize);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/storage/rec").arg(server_.serverPort())); }
    // Waits for the next piece of the request (the head, then 256 KiB of body or what is left of
    // it) and takes it; false when it does not come.
    bool takeNextPiece()
    {
        // Before the head is known any byte will do; after it, a full piece or whatever remains of
        // the body, so the last, shorter piece is waited for too.
        const auto wanted = [this] {
            return bodyLength_ < 0 ? 1 : std::min<qint64>(pieceSize, bodyLength_ - bodyReceived_);
        };
        if (!waitUntil([&] { return socket_ && socket_->bytesAvailable() >= wanted(); }))
            return false;
        const QByteArray piece = socket_->read(pieceSize);
        if (bodyLength_ >= 0) {
            bodyReceived_ += piece.size();
            return true;
        }
        // The piece that completes the head may carry the start of the body. Those bytes count at
        // once: a 262144-byte first piece whose head ends at 200 gives 262144 - 200 - 4 = 261940
        // body bytes.
        head_ += piece;
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end >= 0) {
            const qsizetype at = head_.toLower().indexOf("content-length:");
            bodyLength_ = head_.mid(at + 15, head_.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            bodyReceived_ = head_.size() - end - 4;
        }
        return true;
    }
    // The body is whole only when its length is known and exactly that many bytes have been taken.
    bool hasWholeBody() const { return bodyLength_ >= 0 && bodyReceived_ == bodyLength_; }
    void answer(const QByteArray& answer) { socket_->write(answer); }

private:
    static constexpr qint64 pieceSize = 256 * 1024;
    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
    QByteArray head_;
    qint64 bodyLength_ = -1;
    qint64 bodyReceived_ = 0;
};

// Each test starts from a 700 KiB file, kept in `content` for comparing. Byte i is i*7 % 253 (i =
// 40 gives 27), so the pattern does not repeat on 256-byte boundaries.
class FileUploadTest : public testing::Test
{
protected:
    void SetUp() override { writeFile(700 * 1024); }
    void writeFile(qsizetype size)
    {
        QFile file(dir.filePath(QStringLiteral("rec.asi")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        content.clear();
        for (qsizetype i = 0; i < size; ++i)
            content.append(char(i * 7 % 253));
        ASSERT_EQ(file.write(content), size);
    }
    // The body is the file on disk with its size; the header set here is the only one the tests
    // add.
    RequestOptions put(const QUrl& url) const
    {
        RequestOptions request;
        request.method = "PUT";
        request.url = url;
        request.headers.set("content-type", "application/octet-stream");
        request.body = FileBody{dir.filePath(QStringLiteral("rec.asi")), content.size()};
        return request;
    }

    QTemporaryDir dir;
    QByteArray content;
};

} // namespace

// Every framing the client must read, and answers it must reject. A nullopt status expects a
// connection error. As the cases show, the decoded body is a JSON object for a JSON content type,
// a string for other text, and null for an empty body. A 100 Continue ahead of the real answer is
// skipped.
TEST_F(FileUploadTest, AnswersAreReadInEveryFraming)
{
    const struct {
        const char* name;
        QByteArray answer;
        bool closeAfter;
        std::optional<int> status;   // nullopt: a connection error
        nlohmann::ordered_json body; // of the answer, decoded
    } cases[] = {
        {"content length",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"ok\":true}",
         false,
         200,
         {{"ok", true}}},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\n\r\n",
         false, 200, "abcde"},
        {"ends with the connection", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil close", true, 200,
         "until close"},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n",
         false, 201, nullptr},
        {"refusal", "HTTP/1.1 403 Forbidden\r\nContent-Length: 6\r\n\r\ndenied", false, 403, "denied"},
        {"closed inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort", true, std::nullopt, nullptr},
        {"closed inside the head", "HTTP/1.1 200 OK\r\nContent-Le", true, std::nullopt, nullptr},
        // Refused at once, while the connection is still open.
        {"negative content length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nok", false, std::nullopt, nullptr},
        {"chunk size near 2^63", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8000000000000000\r\nab", false,
         std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedStorage storage(c.answer, c.closeAfter);
        SystemClock clock;
        HttpClient client(clock);
        std::optional<Outcome> result;
        // The query carries an encoded slash, which must reach the server as sent.
        auto task = sendInto(&client, put(storage.url(QStringLiteral("/storage/rec?sig=a%2Fb"))), &result);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));

        // Even the failing cases first deliver the whole head and body, since ScriptedStorage
        // answers only after the full body is in.
        EXPECT_TRUE(storage.head().startsWith("PUT /storage/rec?sig=a%2Fb HTTP/1.1\r\n")) << storage.head().data();
        EXPECT_TRUE(storage.head().toLower().contains("\r\ncontent-length: " + QByteArray::number(content.size())));
        EXPECT_EQ(storage.bodySize(), content.size());
        if (!c.status) {
            ASSERT_TRUE(std::holds_alternative<HttpError>(*result));
            EXPECT_EQ(std::get<HttpError>(*result).kind(), HttpError::Kind::connectionError);
            continue;
        }
        const HttpResponse* response = std::get_if<HttpResponse>(&*result);
        // A status above 299 comes back as a badResponse HttpError that still carries the
        // response, so the same status and body checks apply to it.
        if (*c.status > 299) {
            ASSERT_TRUE(std::holds_alternative<HttpError>(*result));
            EXPECT_EQ(std::get<HttpError>(*result).kind(), HttpError::Kind::badResponse);
            response = &*std::get<HttpError>(*result).response();
        }
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(response->statusCode, *c.status);
        EXPECT_EQ(response->body, c.body);
    }
}

// The storage takes the whole body and never answers. Time is moved only after the body is in, so
// inactivity counts from the file's last byte: at 59 s without progress there is no result, and at
// 60 s there is a timeout.
TEST_F(FileUploadTest, SilentStorageTimesOutAfterInactivityOnly)
{
    ScriptedStorage storage("", false); // takes the whole request, never answers
    FakeClock clock;
    HttpClient client(clock);
    RequestOptions request = put(storage.url(QStringLiteral("/storage/rec")));
    request.limits.inactivityTimeout = 60s;
    std::optional<Outcome> result;
    auto task = sendInto(&client, request, &result);
    ASSERT_TRUE(waitUntil([&] { return storage.bodySize() == content.size(); }));
    clock.advance(59s);
    // Spins the event loop for 50 ms of real time, so the client gets a chance to act on the
    // advanced fake clock before the check.
    waitUntil([] { return false; }, 50ms);
    EXPECT_FALSE(result.has_value()) << "gave up before 60 s without progress";

    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<HttpError>(*result));
    EXPECT_EQ(std::get<HttpError>(*result).kind(), HttpError::Kind::timeout);
}

// The storage host's answer never ends, or trickles a byte a second after the whole file went
// out: the upload fails as a broken connection at the answer's cap, before any time passed, or as
// a timeout at the deadline counted from the file's last byte. Its connection is closed.
TEST_F(FileUploadTest, AnAnswerThatNeverEndsFailsAtItsCapOrDeadline)
{
    // Each endless case is either a flood, which must break the 64 KiB cap before any fake time
    // passes, or a trickle, which must time out 30 s after the file's last byte. keepAnswering
    // returns the fake time that passed.
    for (const auto& c : LoopbackHttpServer::endlessCases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer storage(LoopbackHttpServer::endless(c.framing));
        ASSERT_TRUE(storage.start());
        FakeClock clock;
        HttpClient client(clock);
        RequestOptions request = put(QUrl(storage.url(QStringLiteral("/storage/rec"))));
        request.limits = AnswerLimits{64 * 1024, 10s, 30s};
        std::optional<Outcome> result;
        auto task = sendInto(&client, request, &result);
        const auto took = storage.keepAnswering(clock, c, [&] { return result.has_value(); });
        ASSERT_TRUE(result.has_value());

        ASSERT_TRUE(std::holds_alternative<HttpError>(*result));
        const HttpError& error = std::get<HttpError>(*result);
        // value(0) gives an empty request when none was recorded, so a missing request fails here
        // as a size mismatch.
        EXPECT_EQ(storage.requests().value(0).body.size(), content.size()) << "the file went out whole first";
        if (c.trickled) {
            EXPECT_EQ(error.kind(), HttpError::Kind::timeout);
            EXPECT_EQ(error.message(), QStringLiteral("No whole answer within 30000 ms"));
            EXPECT_EQ(took, request.limits.deadline);
        } else {
            EXPECT_EQ(error.kind(), HttpError::Kind::connectionError);
            EXPECT_EQ(error.message(), QStringLiteral("The answer is longer than 65536 bytes"));
            EXPECT_EQ(took, 0ms);
        }
        EXPECT_TRUE(waitUntil([&] { return storage.openConnectionCount() == 0; })) << "its connection stays open";
    }
}

// Over a slow link a large file takes longer to send than the answer's deadline allows: it still
// goes through, for the deadline counts from its last byte and no pause is long.
TEST_F(FileUploadTest, ALargeFileOnASlowLinkGoesThroughAlthoughSendingOutlastsTheDeadline)
{
    // 32 MiB in 256 KiB pieces is 128 pieces at one fake second each, about 128 s. That is beyond
    // the 60 s deadline, while no pause comes near the 30 s of inactivity.
    writeFile(32 * 1024 * 1024);
    SlowStorage storage;
    FakeClock clock;
    HttpClient client(clock);
    RequestOptions request = put(storage.url());
    request.limits = AnswerLimits{64 * 1024, 30s, 60s};
    std::optional<Outcome> result;
    auto task = sendInto(&client, request, &result);
    const QDateTime start = clock.now();
    while (!storage.hasWholeBody()) {
        ASSERT_TRUE(storage.takeNextPiece());
        clock.advance(1s); // a second for each 256 KiB
    }
    EXPECT_GT(start.secsTo(clock.now()), 2 * 60) << "sending took no longer than the deadline";
    // The answer is sent only once the whole body is in, so the 60 s deadline starts at the last
    // byte and the 201 arrives well within it.
    storage.answer("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(*result)) << std::get<HttpError>(*result).what();
    EXPECT_EQ(std::get<HttpResponse>(*result).statusCode, 201);
}
