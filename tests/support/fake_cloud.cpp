/*
 * Serves HTTP/1.1 on a local port for tests, one request per connection. Each socket's Connection
 * gathers the head, then counts, hashes and keeps a capped part of the body until Content-Length
 * is met; the finished Request is recorded and dispatched. Routes, keyed by method and path or by
 * a prefix ending in '*', answer from a script of canned replies first, then from a handler.
 * Replies can be delayed, held until their route has seen enough requests, left unanswered or cut
 * off. The REST routes issue JWT-shaped tokens and accept only bearer tokens still listed as
 * valid.
 */
#include "support/fake_cloud.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

// Per-socket parse state: head collects bytes up to the blank line, then inBody and remaining
// count down the body while hash covers all of it.
struct FakeCloud::Connection {
    QByteArray head;
    bool inBody = false;
    qint64 remaining = 0;
    Request request;
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

namespace
{

// A head that grows past this size without a blank line aborts the connection.
constexpr qsizetype maxHeadSize = 64 * 1024;

QString routeKey(const QByteArray& method, const QString& path)
{
    // The method is upper-cased, so "get" and "GET" reach the same route; the path is kept as
    // given.
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
}

QString pathOnly(const QString& target)
{
    // Drops the query, e.g. "/a?x=1" gives "/a"; route matching and requests() compare this part
    // only.
    return target.section(QLatin1Char('?'), 0, 0);
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Any other code still gets a non-empty reason phrase.
        return "Status";
    }
}

} // namespace

// ---- Request and Reply ----

QByteArray FakeCloud::Request::header(const QByteArray& name) const
{
    // Names compare case-insensitively. The first match wins, and a missing header gives an empty
    // array.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FakeCloud::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

nlohmann::ordered_json FakeCloud::Request::json() const
{
    // Parses without throwing: a malformed body gives a discarded value, which the handlers'
    // is_object() checks reject.
    return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

QString FakeCloud::Request::host() const
{
    return QString::fromLatin1(header("host")).section(QLatin1Char(':'), 0, 0);
}

FakeCloud::Reply FakeCloud::Reply::json(int status, const nlohmann::ordered_json& body)
{
    Reply reply;
    reply.status = status;
    reply.body = QByteArray::fromStdString(body.dump());
    return reply;
}

FakeCloud::Reply FakeCloud::Reply::text(int status, const QByteArray& body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
}

FakeCloud::Reply FakeCloud::Reply::empty(int status)
{
    Reply reply;
    reply.status = status;
    // With no content type, answer sends no Content-Type header.
    reply.contentType.clear();
    return reply;
}

FakeCloud::Reply& FakeCloud::Reply::after(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

FakeCloud::Reply& FakeCloud::Reply::holdingUntil(int requests)
{
    holdUntil = requests;
    return *this;
}

// ---- Server ----

FakeCloud::FakeCloud(QObject* parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &FakeCloud::onNewConnection);
}

FakeCloud::~FakeCloud()
{
    for (QTcpSocket* socket : connections_.keys())
        socket->abort();
}

bool FakeCloud::start()
{
    // Port 0 lets the system choose a free port, which is read back into port_ for the URLs.
    if (!server_->listen(QHostAddress::LocalHost, 0))
        return false;
    port_ = server_->serverPort();
    return true;
}

QString FakeCloud::apiBaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString FakeCloud::storageUrl(const QString& path) const
{
    // Same port as the API but a different host name, so one server answers both kinds of URL.
    return QStringLiteral("http://%1:%2%3").arg(storageHost()).arg(port_).arg(path);
}

void FakeCloud::useInEnvironment() const
{
    qputenv("TAVRICK_API_BASE_URL", apiBaseUrl().toUtf8());
    qputenv("TAVRICK_STORAGE_HOST", storageHost().toUtf8());
}

void FakeCloud::route(const QByteArray& method, const QString& path, Handler handler)
{
    // Replaces only the handler; a script already set for the same key stays and is still served
    // first.
    routes_[routeKey(method, path)].handler = std::move(handler);
}

void FakeCloud::script(const QByteArray& method, const QString& path, QList<Reply> replies, bool thenHandler)
{
    Route& route = routes_[routeKey(method, path)];
    route.script = std::move(replies);
    route.thenHandler = thenHandler;
}

void FakeCloud::clearScript(const QByteArray& method, const QString& path)
{
    routes_[routeKey(method, path)].script.clear();
}

QList<FakeCloud::Request> FakeCloud::requests(const QString& path) const
{
    QList<Request> matching;
    for (const Request& request : requests_) {
        if (pathOnly(request.path) == path)
            matching.append(request);
    }
    return matching;
}

int FakeCloud::openConnectionCount() const
{
    return int(connections_.size());
}

void FakeCloud::onNewConnection()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // The disconnected slot removes the socket's state and schedules the socket's deletion.
        connections_.insert(socket, std::make_shared<Connection>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeCloud::onReadyRead(QTcpSocket* socket)
{
    const auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    // The local copy of the shared pointer keeps the Connection alive for the rest of this call,
    // even if the socket's map entry is removed meanwhile.
    const std::shared_ptr<Connection> connection = found.value();
    QByteArray data = socket->readAll();
    while (!data.isEmpty()) {
        if (!connection->inBody) {
            connection->head += data;
            data.clear();
            const qsizetype end = connection->head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (connection->head.size() > maxHeadSize)
                    socket->abort();
                return;
            }
            // Whatever follows the blank line is already body and goes through the body step below
            // in this same pass.
            data = connection->head.mid(end + 4);
            const QList<QByteArray> lines = connection->head.left(end).split('\n');
            connection->head.clear();
            Request request;
            // "GET /x?y HTTP/1.1" gives method "GET" and path "/x?y"; the version is not kept.
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.path = QString::fromUtf8(requestLine.value(1));
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                // Lines with no colon, or with a colon first, are skipped.
                if (colon > 0)
                    request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            connection->request = std::move(request);
            // A missing or non-numeric Content-Length reads as 0, so such a request is dispatched
            // at once with an empty body.
            connection->remaining = connection->request.header("content-length").toLongLong();
            connection->hash.reset();
            connection->inBody = true;
        }
        // E.g. Content-Length 100 arriving as 60 and then 40 bytes: the first read leaves
        // remaining at 40 and the loop ends; the second brings it to 0 and dispatches.
        const qint64 take = std::min<qint64>(connection->remaining, data.size());
        if (take > 0) {
            const QByteArrayView chunk(data.constData(), take);
            connection->hash.addData(chunk);
            Request& request = connection->request;
            // Every byte counts toward bodySize and the hash, but body keeps only the first
            // keptBodyLimit_ bytes.
            if (request.body.size() < keptBodyLimit_)
                request.body.append(chunk.first(std::min<qint64>(take, keptBodyLimit_ - request.body.size())));
            request.bodySize += take;
            connection->remaining -= take;
            data = take == data.size() ? QByteArray() : data.mid(take);
        }
        if (connection->remaining == 0) {
            connection->inBody = false;
            // The hex SHA-256 of the whole body lets a test check a large upload whose body was
            // not kept in full.
            connection->request.bodySha256 = connection->hash.result().toHex();
            dispatch(socket, std::move(connection->request));
            connection->request = Request();
            // One request per connection: every answer closes it.
            return;
        }
        if (take == 0)
            return;
    }
}

std::optional<std::pair<QString, FakeCloud::Reply>> FakeCloud::replyFor(const Request& request)
{
    const QString path = pathOnly(request.path);
    QString key = routeKey(request.method, path);
    if (!routes_.contains(key)) {
        QString best;
        for (auto it = routes_.cbegin(); it != routes_.cend(); ++it) {
            const QString& candidate = it.key();
            if (candidate.endsWith(QLatin1Char('*')) && key.startsWith(candidate.chopped(1)) &&
                candidate.size() > best.size())
                best = candidate;
        }
        if (best.isEmpty())
            return std::nullopt;
        key = best;
    }
    // Counted per matched key, including wildcard keys, before the reply is chosen; releaseHeld
    // compares these counts with holdUntil.
    routeArrivals_[key] += 1;
    Route& route = routes_[key];
    // Script replies are served in order, but the last one stays and repeats for every later
    // request unless thenHandler is set; then it is taken too, and the handler answers from then
    // on.
    if (!route.script.isEmpty())
        return std::pair{key, route.script.size() > 1 || route.thenHandler ? route.script.takeFirst()
                                                                           : route.script.first()};
    if (route.handler)
        return std::pair{key, route.handler(request)};
    // A route with neither a script reply nor a handler counts as unmatched and gets dispatch's
    // 404.
    return std::nullopt;
}

void FakeCloud::dispatch(QTcpSocket* socket, Request request)
{
    // Recorded before routing, so unmatched requests also show in requests().
    requests_.append(request);
    const auto found = replyFor(request);
    if (!found) {
        answer(socket, Reply::json(404, {{"message", "No route for " + request.path.toStdString()}}));
        releaseHeld();
        return;
    }
    const auto& [key, reply] = *found;
    // E.g. a repeating reply with holdUntil 2: the first request is held because its route count
    // is 1; the second brings the count to 2, and releaseHeld then answers both in arrival order.
    if (reply.holdUntil > 0)
        held_.append(Held{socket, reply, key});
    else
        answer(socket, reply);
    releaseHeld();
}

void FakeCloud::releaseHeld()
{
    QList<Held> ready;
    for (qsizetype i = 0; i < held_.size();) {
        // Ready replies are taken out of held_ first, then answered in the order they arrived.
        if (routeArrivals_.value(held_[i].routeKey) >= held_[i].reply.holdUntil)
            ready.append(held_.takeAt(i));
        else
            ++i;
    }
    for (Held& held : ready) {
        if (held.socket)
            answer(held.socket, held.reply);
    }
}

void FakeCloud::releaseAllHeld()
{
    // Empties held_ whatever the arrival counts.
    const QList<Held> ready = std::exchange(held_, {});
    for (const Held& held : ready) {
        if (held.socket)
            answer(held.socket, held.reply);
    }
}

void FakeCloud::answer(QTcpSocket* socket, const Reply& reply)
{
    // A hanging reply is never written, and the socket stays open.
    if (reply.hang)
        return;
    if (reply.delay.count() > 0) {
        Reply now = reply;
        now.delay = std::chrono::milliseconds{0};
        // The socket is the timer's context object, so if the socket is destroyed before the delay
        // ends, the answer is dropped. The copy has no delay, so the second call answers at once.
        QTimer::singleShot(reply.delay, socket, [this, socket, now] { answer(socket, now); });
        return;
    }
    // Checked after the delay, so a delayed closeEarly reply also waits before cutting the
    // connection, and nothing is sent.
    if (reply.closeEarly) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // Every answer says Connection: close and then disconnects, so a client needs a new connection
    // for each request.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + reply.body);
    socket->disconnectFromHost();
}

// ---- The REST service ----

QString FakeCloud::base64Url(const QByteArray& bytes)
{
    // Base64url without padding, the encoding used for JWT segments.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString FakeCloud::makeJwtWithPayload(const QByteArray& payloadJson)
{
    // The header and payload segments are encoded JSON, but the third segment is a fixed string,
    // not a signature computed over them.
    return base64Url(R"({"alg":"HS256","typ":"JWT"})") + QLatin1Char('.') + base64Url(payloadJson) +
           QStringLiteral(".c2lnbmF0dXJl");
}

QString FakeCloud::makeJwt(qint64 exp, const QString& subject, int serial)
{
    // jti carries the serial, so tokens with the same subject and expiry still differ.
    const nlohmann::ordered_json payload = {{"sub", subject.toStdString()}, {"exp", exp}, {"jti", serial}};
    return makeJwtWithPayload(QByteArray::fromStdString(payload.dump()));
}

std::pair<QString, QString> FakeCloud::issueTokens()
{
    ++serial_;
    // The subject is the account's "accountId", or empty when the account JSON has none.
    accessToken_ = makeJwt(tokenExpiry_, QString::fromStdString(account_.account.value("accountId", "")), serial_);
    // E.g. serial 3 gives "refresh-3-7f3a9c". Only the newest refresh token is accepted by the
    // reauthenticate route.
    refreshToken_ = QStringLiteral("refresh-%1-7f3a9c").arg(serial_);
    // Access tokens accumulate: earlier ones stay valid until expireAccessTokens clears the list.
    validAccessTokens_.append(accessToken_);
    return {accessToken_, refreshToken_};
}

void FakeCloud::expireAccessTokens(int status)
{
    validAccessTokens_.clear();
    // Until a new token is issued, every authorized route answers with `status`; tokens issued
    // after this are accepted again.
    unauthorizedStatus_ = status;
}

FakeCloud::Reply FakeCloud::authorizedOr(const Request& request, const std::function<Reply()>& ok) const
{
    const QByteArray authorization = request.header("authorization");
    // Needs exactly "Bearer " followed by one of the tokens still in validAccessTokens_.
    if (authorization.startsWith("Bearer ") && validAccessTokens_.contains(QString::fromLatin1(authorization.mid(7))))
        return ok();
    return Reply::json(unauthorizedStatus_, {{"message", "Unauthorized"}});
}

void FakeCloud::installRestRoutes()
{
    // Shared by sign-in and refresh: each call issues a new token pair before building the reply.
    const auto signedIn = [this] {
        issueTokens();
        return Reply::json(200, {{"accessToken", accessToken_.toStdString()},
                                 {"refreshToken", refreshToken_.toStdString()},
                                 {"account", account_.account},
                                 {"athletes", account_.athletes}});
    };
    route("POST", authenticatePath, [this, signedIn](const Request& request) {
        const auto body = request.json();
        // A malformed body or a wrong e-mail address or password gets 400.
        if (body.is_object() && body.value("email", "") == account_.email.toStdString() &&
            body.value("password", "") == account_.password.toStdString())
            return signedIn();
        return Reply::json(400, {{"userMessage", "The e-mail address or the password is wrong."}});
    });
    route("POST", reauthenticatePath, [this, signedIn](const Request& request) {
        const auto body = request.json();
        if (body.is_object() && !refreshToken_.isEmpty() &&
            body.value("refreshToken", "") == refreshToken_.toStdString())
            return signedIn();
        return Reply::json(401, {{"userMessage", "Your session has ended."}});
    });
    route("GET", activitiesPath, [this](const Request& request) {
        return authorizedOr(request, [this] { return Reply::json(200, {{"activities", account_.activities}}); });
    });
    route("GET", athletesPath, [this](const Request& request) {
        return authorizedOr(request, [this] { return Reply::json(200, account_.athletesWithTags); });
    });
    route("POST", beginUploadPrefix + QLatin1Char('*'), [this](const Request& request) {
        // request is captured by reference, which holds because authorizedOr calls ok() before it
        // returns.
        return authorizedOr(request, [this, &request] {
            const auto body = request.json();
            // A body without "fileId" gives an upload URL that ends at the storage prefix.
            const std::string fileId = body.is_object() ? body.value("fileId", "") : "";
            return Reply::json(200,
                               {{"url", storageUrl(storagePrefix + QString::fromStdString(fileId)).toStdString()}});
        });
    });
    // Uploads are accepted whatever they hold; tests inspect them through requests() and
    // bodySha256.
    route("PUT", storagePrefix + QLatin1Char('*'), [](const Request&) { return Reply::empty(200); });
}
