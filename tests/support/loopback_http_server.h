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
// the answer. An answer may also never end: its body then keeps coming whenever the test says
// (in pieces as fast as the client takes them, or a byte at a time), until the client closes the
// connection. Runs on the test's event loop.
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
        Endless endless = Endless::no; // the body goes on after `body`, as the test sends it
    };
    using Handler = std::function<std::optional<Response>(const Request&)>;
    // One way an answer never ends, for tables of tests.
    struct EndlessCase {
        const char* name;
        Endless framing;
        bool trickled; // a byte a second, instead of pieces as fast as they are read
    };
    static const QList<EndlessCase> endlessCases;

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
    static Handler endless(Endless framing);

    // Endless answers under way, and connections still open.
    int endlessCount() const { return int(endless_.size()); }
    int openConnectionCount() const;
    // Sends 64 KiB pieces of body on every endless answer, each once the client saw the last one,
    // until `ended` holds; the clock stands still.
    void pumpUntil(FakeClock& clock, const std::function<bool()>& ended);
    // Sends a byte on every endless answer every second of `clock` until `ended` holds, and
    // returns how long that took.
    std::chrono::milliseconds trickleUntil(FakeClock& clock, const std::function<bool()>& ended);
    // Waits for an endless answer to begin, then keeps it coming as `c` says until `ended` holds;
    // returns how long that took on the clock.
    std::chrono::milliseconds keepAnswering(FakeClock& clock, const EndlessCase& c, const std::function<bool()>& ended);

private:
    void onReadyRead(QTcpSocket* socket);
    // Sends `bytes` of body, in its framing, on every endless answer; then, until `ended` holds,
    // waits until the client saw them (started a timer of `clock` again, as it restarts its
    // inactivity timer on progress), moves the clock on by `step` and sends them again.
    void sendUntil(FakeClock& clock, const std::function<bool()>& ended, const QByteArray& bytes,
                   std::chrono::milliseconds step);
    Handler handler_;
    QTcpServer* server_;
    quint16 port_ = 0;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QTcpSocket*, Endless> endless_;
    QList<Request> requests_;
};
