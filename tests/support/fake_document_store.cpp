#include "support/fake_document_store.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace
{

const QString documentsPrefix =
    QStringLiteral("/v1/projects/") + FakeDocumentStore::projectId + QStringLiteral("/databases/(default)/documents/");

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
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QString statusName(int status)
{
    switch (status) {
    case 403:
        return QStringLiteral("PERMISSION_DENIED");
    case 404:
        return QStringLiteral("NOT_FOUND");
    case 503:
        return QStringLiteral("UNAVAILABLE");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

nlohmann::ordered_json errorBody(int status, const QString& message)
{
    return {{"error",
             {{"code", status}, {"message", message.toStdString()}, {"status", statusName(status).toStdString()}}}};
}

} // namespace

FakeDocumentStore::FakeDocumentStore(QObject* parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &FakeDocumentStore::onNewConnection);
}

FakeDocumentStore::~FakeDocumentStore() = default;

bool FakeDocumentStore::start()
{
    return server_->listen(QHostAddress::LocalHost, 0);
}

QString FakeDocumentStore::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/v1").arg(server_->serverPort());
}

std::optional<nlohmann::ordered_json> FakeDocumentStore::fields(const QString& documentPath) const
{
    const auto it = documents_.constFind(documentPath);
    if (it == documents_.constEnd())
        return std::nullopt;
    return it->fields;
}

QString FakeDocumentStore::updateTime(const QString& documentPath) const
{
    return documents_.value(documentPath).updateTime;
}

void FakeDocumentStore::setDocument(const QString& documentPath, const nlohmann::ordered_json& fields)
{
    documents_[documentPath] = Document{fields, nextUpdateTime()};
}

void FakeDocumentStore::setRawField(const QString& documentPath, const QString& field,
                                    const nlohmann::ordered_json& value)
{
    Document& document = documents_[documentPath];
    document.fields[field.toStdString()] = value;
    document.updateTime = nextUpdateTime();
}

void FakeDocumentStore::deleteDocument(const QString& documentPath)
{
    documents_.remove(documentPath);
}

bool FakeDocumentStore::releaseHeldWrite()
{
    if (held_.isEmpty())
        return false;
    const Pending pending = held_.takeFirst();
    applyWrite(pending.socket, pending.request);
    return true;
}

int FakeDocumentStore::count(const QByteArray& method) const
{
    return int(std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.method == method; }));
}

QString FakeDocumentStore::nextUpdateTime()
{
    return QStringLiteral("2024-03-05T14:07:00.%1Z").arg(++writeCounter_, 6, 10, QLatin1Char('0'));
}

void FakeDocumentStore::onNewConnection()
{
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
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.first(headerEnd).split('\n');
        qsizetype contentLength = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.first(colon).trimmed().toLower() == "content-length")
                contentLength = line.sliced(colon + 1).trimmed().toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        const QByteArray body = buffer.sliced(headerEnd + 4, contentLength);
        buffer.remove(0, headerEnd + 4 + contentLength);

        Request request;
        request.method = requestLine.value(0);
        const QUrl url = QUrl::fromEncoded(requestLine.value(1));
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
        request.body = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        handle(socket, std::move(request));
    }
}

void FakeDocumentStore::handle(QTcpSocket* socket, Request request)
{
    requests_.append(request);
    if (failureStatus_ != 0) {
        answer(socket, failureStatus_,
               failureBody_.value_or(errorBody(failureStatus_, QStringLiteral("Injected failure"))));
        return;
    }
    if (request.documentPath.isEmpty()) {
        answer(socket, 400, errorBody(400, QStringLiteral("Not a document path")));
        return;
    }
    if (request.method == "GET") {
        if (!documents_.contains(request.documentPath)) {
            answer(socket, 404, errorBody(404, QStringLiteral("Document not found")));
            return;
        }
        answer(socket, 200, documentJson(request.documentPath, request.query));
    } else if (request.method == "PATCH") {
        if (holdWrites_)
            held_.append({socket, std::move(request)});
        else
            applyWrite(socket, request);
    } else {
        answer(socket, 400, errorBody(400, QStringLiteral("Unsupported method")));
    }
}

void FakeDocumentStore::applyWrite(QTcpSocket* socket, const Request& request)
{
    if (!request.body.is_object() || !request.body.contains("fields") || !request.body["fields"].is_object()) {
        answer(socket, 400, errorBody(400, QStringLiteral("Malformed document")));
        return;
    }
    const auto& given = request.body["fields"];
    Document& document = documents_[request.documentPath];
    const QStringList mask =
        request.query.allQueryItemValues(QStringLiteral("updateMask.fieldPaths"), QUrl::FullyDecoded);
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
    answer(socket, 200, documentJson(request.documentPath, request.query));
}

nlohmann::ordered_json FakeDocumentStore::documentJson(const QString& path, const QUrlQuery& query) const
{
    const Document document = documents_.value(path);
    const QStringList mask = query.allQueryItemValues(QStringLiteral("mask.fieldPaths"), QUrl::FullyDecoded);
    auto fields = nlohmann::ordered_json::object();
    for (const auto& [name, value] : document.fields.items()) {
        if (mask.isEmpty() || mask.contains(QString::fromStdString(name)))
            fields[name] = value;
    }
    nlohmann::ordered_json json = {
        {"name", ("projects/" + projectId + "/databases/(default)/documents/" + path).toStdString()}};
    if (!fields.empty())
        json["fields"] = fields;
    json["createTime"] = "2024-03-05T14:07:00.000000Z";
    json["updateTime"] = document.updateTime.toStdString();
    return json;
}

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
