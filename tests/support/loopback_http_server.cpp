/*
 * Serves HTTP/1.1 on the loopback address from the test's event loop. Each accepted socket is
 * parented to the server and buffers bytes until a full header block and body arrive; the parsed
 * request is recorded and passed to the handler, and the answer is written. A finite answer closes
 * the connection at once, while an endless one puts its socket in endless_. There pumpUntil and
 * trickleUntil keep writing body through sendUntil, pacing each round by the fake clock's timer
 * restarts. buffers_ and endless_ are keyed by socket and emptied on disconnect or stop().
 */
#include "support/loopback_http_server.h"

#include "support/fake_clock.h"
#include "support/wait_until.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace
{

using namespace std::chrono_literals;

// `bytes` of body in the framing of an endless answer.
QByteArray framed(LoopbackHttpServer::Endless framing, const QByteArray& bytes)
{
    // Only chunked framing wraps a piece: "abc" becomes "3\r\nabc\r\n", with the size in hex, and
    // no zero-size last chunk is ever written here.
    if (framing != LoopbackHttpServer::Endless::chunkedWithoutEnd)
        return bytes;
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // Loops because several connections may be pending when the signal fires.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            // Parenting to the server lets stop() and openConnectionCount() find the socket with
            // findChildren.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Dropping both map entries keeps sendUntil from writing to a socket queued for
                // deletion.
                buffers_.remove(socket);
                endless_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::start()
{
    // On the first start port_ is 0, so the system picks a free port; later starts ask for the
    // same one again.
    if (!server_->listen(QHostAddress::LocalHost, port_))
        return false;
    port_ = server_->serverPort();
    return true;
}

void LoopbackHttpServer::stop()
{
    server_->close();
    const auto sockets = findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : sockets)
        socket->abort();
    buffers_.clear();
    endless_.clear();
}

QString LoopbackHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_) + path;
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // Nothing is parsed until the blank line ending the headers is in; partial reads stay buffered
    // for the next readyRead.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = QString::fromUtf8(requestLine.value(1));
    // Header names are trimmed and lower-cased; a repeated header keeps its last value, since
    // insert replaces.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing Content-Length means an empty body; e.g. headers ending at 100 with length 10 need
    // 114 buffered bytes.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    requests_.append(request);

    // With no handler set, every request gets a 404 with an empty body.
    const std::optional<Response> response =
        handler_ ? handler_(request) : std::optional<Response>(Response{404, {}, "text/plain"});
    if (!response)
        return; // held: the client waits until it gives up
    // The reason phrase is a fixed X; only the status code carries meaning.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response->status) + " X\r\n";
    out += "Content-Type: " + response->contentType + "\r\n";
    switch (response->endless) {
    case Endless::no:
        out += "Content-Length: " + QByteArray::number(response->body.size()) + "\r\n";
        break;
    case Endless::hugeLength:
        // 1099511627776 is 2^40, the 1 TiB the framing describes.
        out += "Content-Length: 1099511627776\r\n";
        break;
    case Endless::noLength:
        break;
    case Endless::chunkedWithoutEnd:
        out += "Transfer-Encoding: chunked\r\n";
        break;
    }
    out += "Connection: close\r\n\r\n";
    if (response->endless == Endless::no) {
        socket->write(out + response->body);
        socket->disconnectFromHost();
        return;
    }
    // An empty body writes nothing, because framed would turn it into "0\r\n\r\n", the chunk that
    // ends a chunked body.
    socket->write(out + (response->body.isEmpty() ? QByteArray() : framed(response->endless, response->body)));
    endless_.insert(socket, response->endless);
}

int LoopbackHttpServer::openConnectionCount() const
{
    // Sockets already disconnected but not yet deleted are not counted.
    const auto sockets = findChildren<QTcpSocket*>();
    return int(std::count_if(sockets.begin(), sockets.end(),
                             [](QTcpSocket* s) { return s->state() == QAbstractSocket::ConnectedState; }));
}

const QList<LoopbackHttpServer::EndlessCase> LoopbackHttpServer::endlessCases = {
    {"huge content length", Endless::hugeLength, false},
    {"no length", Endless::noLength, false},
    {"chunked without a last chunk", Endless::chunkedWithoutEnd, false},
    {"trickled a byte a second", Endless::chunkedWithoutEnd, true},
};

std::chrono::milliseconds LoopbackHttpServer::keepAnswering(FakeClock& clock, const EndlessCase& c,
                                                            const std::function<bool()>& ended)
{
    // When waitUntil returns false, nothing is sent and 0ms is returned.
    if (!waitUntil([&] { return endlessCount() > 0 || ended(); }))
        return 0ms;
    if (c.trickled)
        return trickleUntil(clock, ended);
    pumpUntil(clock, ended);
    return 0ms;
}

void LoopbackHttpServer::pumpUntil(FakeClock& clock, const std::function<bool()>& ended)
{
    // A step of 0ms never moves the clock, so pieces are paced only by the client's timer
    // restarts.
    sendUntil(clock, ended, QByteArray(64 * 1024, 'x'), 0ms);
}

std::chrono::milliseconds LoopbackHttpServer::trickleUntil(FakeClock& clock, const std::function<bool()>& ended)
{
    const QDateTime start = clock.now();
    sendUntil(clock, ended, "x", 1s);
    // Counts only the seconds sendUntil advanced: if ended holds during the fifth wait, four
    // seconds passed, giving 4000ms.
    return std::chrono::milliseconds(start.msecsTo(clock.now()));
}

void LoopbackHttpServer::sendUntil(FakeClock& clock, const std::function<bool()>& ended, const QByteArray& bytes,
                                   std::chrono::milliseconds step)
{
    // A thousand rounds or an hour: a broken test, not a slow one.
    const QDateTime start = clock.now();
    // At most 1000 rounds or 3600 seconds of clock time, whichever comes first.
    for (int round = 0; !ended() && round < 1000 && start.secsTo(clock.now()) < 3600; ++round) {
        // Read before writing, so a larger count later shows the client restarted a timer after
        // taking this piece.
        const int starts = clock.startCount();
        for (auto it = endless_.cbegin(); it != endless_.cend(); ++it)
            it.key()->write(framed(it.value(), bytes));
        // If the client neither ends nor restarts a timer before waitUntil gives up, sending
        // stops.
        if (!waitUntil([&] { return ended() || clock.startCount() > starts; }))
            return;
        // The clock stays put once ended holds, so the measured time ends with the last piece the
        // client needed.
        if (!ended())
            clock.advance(step);
    }
}

LoopbackHttpServer::Handler LoopbackHttpServer::always(int status, QByteArray body, QByteArray contentType)
{
    // Captures by value, so each handler keeps its own status, body and content type.
    return [=](const Request&) { return std::optional<Response>(Response{status, body, contentType}); };
}

LoopbackHttpServer::Handler LoopbackHttpServer::never()
{
    return [](const Request&) { return std::optional<Response>(); };
}

LoopbackHttpServer::Handler LoopbackHttpServer::endless(Endless framing)
{
    // Response defaults give status 200, an empty body and application/json; only the framing is
    // set.
    return [=](const Request&) {
        Response response;
        response.endless = framing;
        return std::optional<Response>(response);
    };
}
