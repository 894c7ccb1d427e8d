#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class FakeClock;
class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests. Each request is answered by the handler (or
// held without an answer when it returns nullopt), recorded, and the connection is closed after
// the answer. An answer may also never end: its body then keeps coming, as fast as the client
// takes it or a byte at a time when the test trickles, until the client closes the connection.
// Runs on the test's event loop.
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
    // How an answer that never ends is framed: a Content-Length of 1 TiB, no length at all, or
    // chunks without the last one.
    enum class Endless { no, hugeLength, noLength, chunkedWithoutEnd };
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        Endless endless = Endless::no; // the body goes on after `body`
        bool trickled = false;         // the endless part comes only when the test trickles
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
    // A handler whose every answer never ends.
    static Handler endless(Endless framing, bool trickled = false);

    // Sends one more byte of body on every trickled answer under way.
    void trickle();
    // Trickled answers under way, and connections still open.
    int tricklingCount() const { return int(trickling_.size()); }
    int openConnectionCount() const;
    // Trickles a byte every second of `clock` until `ended` holds, and returns how long that took.
    // After each byte it waits until the client saw it (started a timer of the clock again, as it
    // restarts its inactivity timer on progress), so no pause is ever long to the client.
    std::chrono::milliseconds trickleUntil(FakeClock& clock, const std::function<bool()>& ended);

private:
    void onReadyRead(QTcpSocket* socket);
    // Keeps about 1 MiB queued on the socket of a flooding answer.
    void flood(QTcpSocket* socket);
    Handler handler_;
    QTcpServer* server_;
    quint16 port_ = 0;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QTcpSocket*, Endless> flooding_;
    QHash<QTcpSocket*, Endless> trickling_;
    QList<Request> requests_;
};
