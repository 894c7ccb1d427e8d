/*
 * Fakes a document database's REST API, reachable in two ways: a real loopback TCP server, and an
 * in-process QNetworkAccessManager whose replies are completed from the event loop. Socket data is
 * parsed in onReadyRead, and in-process calls are converted in createRequest. Both reach the
 * URL-based handle, which builds a Request and passes it to the second handle. That handle records
 * the request, applies any injected failure, then serves GET or applies PATCH writes, or holds
 * writes until releaseHeldWrite. Documents live in documents_, keyed by "collection/id", each with
 * its fields and an update time taken from a rising counter.
 */
#include "support/fake_document_store.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace
{

// A reply filled in-process; it finishes when answered or aborted.
class InProcessReply final : public QNetworkReply
{
public:
    // Opening the device read-only lets callers use the normal QIODevice reads; until respond
    // runs, content_ is empty and reads return nothing.
    InProcessReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent)
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly);
    }

    // An already finished reply (answered or aborted) ignores later answers. The signal order is
    // metadata, then data, then finished, so a caller reacting to finished can read the whole
    // body.
    void respond(int status, const QByteArray& body)
    {
        if (isFinished())
            return;
        content_ = body;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=UTF-8"));
        setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        // Every status of 400 or above maps to this one error code, with the number only in the
        // message; callers tell cases apart by the status attribute, and the JSON error body can
        // still be read.
        if (status >= 400)
            setError(ProtocolInvalidOperationError, QStringLiteral("Server replied: %1").arg(status));
        emit metaDataChanged();
        emit readyRead();
        setFinished(true);
        emit finished();
    }

    // A reply that has already finished is left alone; otherwise it finishes with a cancel error
    // and no body.
    void abort() override
    {
        if (isFinished())
            return;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        emit errorOccurred(OperationCanceledError);
        setFinished(true);
        emit finished();
    }
    // Unread content plus anything already buffered by QIODevice: with a 10-byte body of which 4
    // have been read, 6 remain.
    qint64 bytesAvailable() const override { return content_.size() - offset_ + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    // Copies from the read offset, at most maxSize bytes: with 10 bytes and an offset of 8, a
    // request for 5 copies 2, and the next call returns 0.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, content_.size() - offset_);
        std::copy_n(content_.constData() + offset_, count, data);
        offset_ += count;
        return count;
    }

private:
    QByteArray content_;
    qint64 offset_ = 0;
};

// Hands each request to the store and answers it from the event loop, as a network would.
class InProcessNetwork final : public QNetworkAccessManager
{
public:
    explicit InProcessNetwork(FakeDocumentStore& store) : store_(&store) {}

protected:
    // Only GET and custom verbs (PATCH is sent as one) carry a real method; any other operation
    // becomes "UNSUPPORTED", which handle rejects with 400 once the path is valid. The whole
    // upload body is read at once.
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override
    {
        auto* reply = new InProcessReply(operation, request, this);
        const QByteArray method = operation == GetOperation ? QByteArrayLiteral("GET")
                                  : operation == CustomOperation
                                      ? request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
                                      : QByteArrayLiteral("UNSUPPORTED");
        const QByteArray body = outgoingData ? outgoingData->readAll() : QByteArray();
        if (store_) {
            // The reply is held by QPointer so an aborted and deleted reply is skipped. The answer
            // is queued, so even when the store responds at once, finished fires only after
            // createRequest has returned and the caller has connected its signals.
            store_->handle(method, request.url(), body,
                           [reply = QPointer(reply)](int status, const nlohmann::ordered_json& answer) {
                               if (!reply)
                                   return; // aborted and gone
                               const QByteArray bytes = QByteArray::fromStdString(answer.dump());
                               InProcessReply* target = reply.data();
                               QMetaObject::invokeMethod(
                                   target, [target, status, bytes] { target->respond(status, bytes); },
                                   Qt::QueuedConnection);
                           });
        }
        return reply;
    }

private:
    QPointer<FakeDocumentStore> store_;
};

// Only paths under this prefix can name a document; the prefix embeds the store's projectId.
const QString documentsPrefix =
    QStringLiteral("/v1/projects/") + FakeDocumentStore::projectId + QStringLiteral("/databases/(default)/documents/");

// Used only for the HTTP status line; statuses not listed get a generic word.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Supplies the "status" string of error bodies; 400 maps to UNKNOWN unless the caller passes a
// name.
QString statusName(int status)
{
    switch (status) {
    case 403:
        return QStringLiteral("PERMISSION_DENIED");
    case 404:
        return QStringLiteral("NOT_FOUND");
    case 409:
        return QStringLiteral("ALREADY_EXISTS");
    case 503:
        return QStringLiteral("UNAVAILABLE");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

// Shape: {"error": {"code", "message", "status"}}, with status taken from name when it is given,
// else from statusName.
nlohmann::ordered_json errorBody(int status, const QString& message, const QString& name = {})
{
    return {{"error",
             {{"code", status},
              {"message", message.toStdString()},
              {"status", (name.isEmpty() ? statusName(status) : name).toStdString()}}}};
}

} // namespace

FakeDocumentStore::FakeDocumentStore(QObject* parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &FakeDocumentStore::onNewConnection);
}

FakeDocumentStore::~FakeDocumentStore() = default;

bool FakeDocumentStore::start()
{
    // Port 0 lets the system choose a free port; baseUrl reads the chosen port back.
    return server_->listen(QHostAddress::LocalHost, 0);
}

QString FakeDocumentStore::baseUrl() const
{
    // Before a successful start, serverPort is 0.
    return QStringLiteral("http://127.0.0.1:%1/v1").arg(server_->serverPort());
}

std::unique_ptr<QNetworkAccessManager> FakeDocumentStore::createNetwork()
{
    // The network refers to this store through a QPointer; once the store is destroyed, new
    // requests are not handed on and their replies get no answer.
    return std::make_unique<InProcessNetwork>(*this);
}

// nullopt means no such document, as distinct from a document whose fields are empty.
std::optional<nlohmann::ordered_json> FakeDocumentStore::fields(const QString& documentPath) const
{
    const auto it = documents_.constFind(documentPath);
    if (it == documents_.constEnd())
        return std::nullopt;
    return it->fields;
}

QString FakeDocumentStore::updateTime(const QString& documentPath) const
{
    // A missing document yields an empty string.
    return documents_.value(documentPath).updateTime;
}

void FakeDocumentStore::setDocument(const QString& documentPath, const nlohmann::ordered_json& fields)
{
    // Replaces all fields and stamps a new update time, so any earlier updateTime precondition
    // stops matching.
    documents_[documentPath] = Document{fields, nextUpdateTime()};
}

void FakeDocumentStore::setRawField(const QString& documentPath, const QString& field,
                                    const nlohmann::ordered_json& value)
{
    // Creates the document if absent; the value is stored exactly as given, in whatever field
    // encoding the caller supplies.
    Document& document = documents_[documentPath];
    document.fields[field.toStdString()] = value;
    document.updateTime = nextUpdateTime();
}

void FakeDocumentStore::deleteDocument(const QString& documentPath)
{
    documents_.remove(documentPath);
}

// Held writes are kept in arrival order. The write is applied now, so its preconditions are
// checked against the store as it is at release, not at arrival; an index out of range returns
// false.
bool FakeDocumentStore::releaseHeldWrite(int index)
{
    if (index < 0 || index >= held_.size())
        return false;
    const Pending pending = held_.takeAt(index);
    applyWrite(pending.request, pending.respond);
    return true;
}

int FakeDocumentStore::count(const QByteArray& method) const
{
    return int(std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.method == method; }));
}

QString FakeDocumentStore::nextUpdateTime()
{
    // Each call raises the counter and zero-pads it to six fractional digits, so update times are
    // distinct and increasing: the third write gets fraction 000003.
    return QStringLiteral("2024-03-05T14:07:00.%1Z").arg(++writeCounter_, 6, 10, QLatin1Char('0'));
}

void FakeDocumentStore::onNewConnection()
{
    // Drains every pending connection. Parenting each socket to the store ties its lifetime to the
    // store; on disconnect, its partial-input buffer is dropped.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeDocumentStore::onReadyRead(QTcpSocket* socket)
{
    // Each socket has its own buffer for partial input; the loop serves every complete request
    // already buffered, including pipelined ones.
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Lines end in "\r\n", so each line keeps a '\r' until trimmed. The request line is
        // skipped and Content-Length is matched ignoring case; without it the body is empty.
        const QList<QByteArray> lines = buffer.first(headerEnd).split('\n');
        qsizetype contentLength = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.first(colon).trimmed().toLower() == "content-length")
                contentLength = line.sliced(colon + 1).trimmed().toLongLong();
        }
        // Waits for the whole body: with the blank line at offset 100 and Content-Length 20, 124
        // bytes are needed.
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        const QByteArray body = buffer.sliced(headerEnd + 4, contentLength);
        // Consumed bytes are removed before handling, so the next loop pass starts at the
        // following request.
        buffer.remove(0, headerEnd + 4 + contentLength);
        handle(requestLine.value(0), QUrl::fromEncoded(requestLine.value(1)), body,
               [socket = QPointer(socket)](int status, const nlohmann::ordered_json& answerBody) {
                   answer(socket, status, answerBody);
               });
    }
}

void FakeDocumentStore::handle(const QByteArray& method, const QUrl& url, const QByteArray& body, Responder respond)
{
    Request request;
    request.method = method;
    // The path is kept percent-encoded while splitting, so an encoded '/' inside an id does not
    // split it: "users/a%2Fb" gives segments "users" and "a%2Fb", then the path "users/a/b".
    QString path = url.path(QUrl::FullyEncoded);
    request.query = QUrlQuery(url);
    if (path.startsWith(documentsPrefix)) {
        // "collection/id" with both segments decoded; anything deeper is not a document here.
        const QStringList segments = path.sliced(documentsPrefix.size()).split(QLatin1Char('/'));
        if (segments.size() == 2) {
            request.documentPath = QUrl::fromPercentEncoding(segments[0].toUtf8()) + QLatin1Char('/') +
                                   QUrl::fromPercentEncoding(segments[1].toUtf8());
        }
    }
    // Parsing does not throw; an empty or invalid body becomes a discarded value, which applyWrite
    // rejects as malformed.
    request.body = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    handle(std::move(request), respond);
}

// Every request is recorded and shown to the hook before anything can fail. An injected failure
// then takes precedence over the path and method checks.
void FakeDocumentStore::handle(Request request, const Responder& respond)
{
    requests_.append(request);
    if (requestHook_)
        requestHook_(request);
    if (failureStatus_ != 0) {
        respond(failureStatus_, failureBody_.value_or(errorBody(failureStatus_, QStringLiteral("Injected failure"))));
        return;
    }
    if (request.documentPath.isEmpty()) {
        respond(400, errorBody(400, QStringLiteral("Not a document path")));
        return;
    }
    if (request.method == "GET") {
        if (!documents_.contains(request.documentPath)) {
            respond(404, errorBody(404, QStringLiteral("Document not found")));
            return;
        }
        respond(200, documentJson(request.documentPath, request.query));
    } else if (request.method == "PATCH") {
        // A held write keeps its own copy of the responder until releaseHeldWrite applies it.
        if (holdWrites_)
            held_.append({std::move(request), respond});
        else
            applyWrite(request, respond);
    } else {
        respond(400, errorBody(400, QStringLiteral("Unsupported method")));
    }
}

// currentDocument.exists "false" on an existing document gives 409, and "true" on a missing one
// gives 404; other values are ignored. An updateTime on a missing document gives 404, and one that
// differs by exact string comparison gives 400.
std::optional<std::pair<int, QString>> FakeDocumentStore::failedPrecondition(const Request& request) const
{
    const auto document = documents_.constFind(request.documentPath);
    const bool exists = document != documents_.constEnd();
    const QString mustExist = request.query.queryItemValue(QStringLiteral("currentDocument.exists"));
    if (mustExist == QLatin1String("false") && exists)
        return std::pair(409, QStringLiteral("Document already exists"));
    if (mustExist == QLatin1String("true") && !exists)
        return std::pair(404, QStringLiteral("Document not found"));
    const QString updateTime =
        request.query.queryItemValue(QStringLiteral("currentDocument.updateTime"), QUrl::FullyDecoded);
    if (!updateTime.isEmpty() && !exists)
        return std::pair(404, QStringLiteral("Document not found"));
    if (!updateTime.isEmpty() && document->updateTime != updateTime)
        return std::pair(400, QStringLiteral("The document was updated since"));
    return std::nullopt;
}

void FakeDocumentStore::applyWrite(const Request& request, const Responder& respond)
{
    if (!request.body.is_object() || !request.body.contains("fields") || !request.body["fields"].is_object()) {
        respond(400, errorBody(400, QStringLiteral("Malformed document")));
        return;
    }
    if (const auto failed = failedPrecondition(request)) {
        // Only the 400 case is named FAILED_PRECONDITION; 404 and 409 take their names from
        // statusName.
        const QString name = failed->first == 400 ? QStringLiteral("FAILED_PRECONDITION") : QString();
        respond(failed->first, errorBody(failed->first, failed->second, name));
        return;
    }
    const auto& given = request.body["fields"];
    // Creates the document when absent, which is how a write that passes its preconditions inserts
    // one.
    Document& document = documents_[request.documentPath];
    const QStringList mask =
        request.query.allQueryItemValues(QStringLiteral("updateMask.fieldPaths"), QUrl::FullyDecoded);
    // Without a mask, the fields are replaced wholesale. With a mask, each listed field is set if
    // given and removed if not, and unlisted fields stay: stored {a,b}, mask [a,c], given {c}
    // leaves {b,c}.
    if (mask.isEmpty()) {
        document.fields = given;
    } else {
        for (const QString& field : mask) {
            const std::string name = field.toStdString();
            if (given.contains(name))
                document.fields[name] = given[name];
            else
                document.fields.erase(name);
        }
    }
    document.updateTime = nextUpdateTime();
    // The answer uses the same query, so a mask.fieldPaths on the write also trims the returned
    // document.
    respond(200, documentJson(request.documentPath, request.query));
}

nlohmann::ordered_json FakeDocumentStore::documentJson(const QString& path, const QUrlQuery& query)
{
    const Document document = documents_.value(path);
    // The mask matches top-level field names exactly; without a mask all fields are returned.
    const QStringList mask = query.allQueryItemValues(QStringLiteral("mask.fieldPaths"), QUrl::FullyDecoded);
    auto fields = nlohmann::ordered_json::object();
    for (const auto& [name, value] : document.fields.items()) {
        if (mask.isEmpty() || mask.contains(QString::fromStdString(name)))
            fields[name] = value;
    }
    nlohmann::ordered_json json = {
        {"name", ("projects/" + projectId + "/databases/(default)/documents/" + path).toStdString()}};
    // A document with no selected fields is returned without a "fields" key.
    if (!fields.empty())
        json["fields"] = fields;
    json["createTime"] = "2024-03-05T14:07:00.000000Z";
    // shownUpdateTime_ is consumed here, so an override placed on it affects only the next
    // document rendered; otherwise the stored update time is shown.
    const std::optional<QString> updateTime =
        std::exchange(shownUpdateTime_, std::nullopt).value_or(document.updateTime);
    if (updateTime)
        json["updateTime"] = updateTime->toStdString();
    return json;
}

// A socket that has gone away is ignored. The response always carries Content-Length and
// keep-alive, so the connection stays open for the client's next request.
void FakeDocumentStore::answer(QTcpSocket* socket, int status, const nlohmann::ordered_json& body)
{
    if (!socket)
        return;
    const QByteArray content = QByteArray::fromStdString(body.dump());
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    response += "Content-Type: application/json; charset=UTF-8\r\n";
    response += "Content-Length: " + QByteArray::number(content.size()) + "\r\n";
    response += "Connection: keep-alive\r\n\r\n";
    response += content;
    socket->write(response);
}
