#include "support/loopback_http_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::start()
{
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
}

QString LoopbackHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_) + path;
}

void LoopbackHttpServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = QString::fromUtf8(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    requests_.append(request);

    const std::optional<Response> response =
        handler_ ? handler_(request) : std::optional<Response>(Response{404, {}, "text/plain"});
    if (!response)
        return; // held: the client waits until it gives up
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response->status) + " X\r\n";
    out += "Content-Type: " + response->contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response->body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response->body;
    socket->write(out);
    socket->disconnectFromHost();
}

LoopbackHttpServer::Handler LoopbackHttpServer::always(int status, QByteArray body, QByteArray contentType)
{
    return [=](const Request&) { return std::optional<Response>(Response{status, body, contentType}); };
}

LoopbackHttpServer::Handler LoopbackHttpServer::never()
{
    return [](const Request&) { return std::optional<Response>(); };
}
