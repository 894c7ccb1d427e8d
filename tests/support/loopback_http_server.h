#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests. Each request is answered by the handler (or
// held without an answer when it returns nullopt), recorded, and the connection is closed after
// the answer. Runs on the test's event loop.
class LoopbackHttpServer final : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path;                          // path and query, as sent
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };
    using Handler = std::function<std::optional<Response>(const Request&)>;

    explicit LoopbackHttpServer(Handler handler = {}, QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // Starts listening (on the same port again after stop(), when it is still free).
    bool start();
    // Stops listening and drops open connections, like a server that went away.
    void stop();
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    QString url(const QString& path = {}) const;
    const QList<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    // A handler that answers every request with `status` and `body`.
    static Handler always(int status, QByteArray body, QByteArray contentType = "application/json");
    // A handler that never answers.
    static Handler never();

private:
    void onReadyRead(QTcpSocket* socket);
    Handler handler_;
    QTcpServer* server_;
    quint16 port_ = 0;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<Request> requests_;
};
