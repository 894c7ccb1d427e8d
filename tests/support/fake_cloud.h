#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

// A loopback stand-in for the cloud: an HTTP/1.1 server on 127.0.0.1 with the REST endpoints,
// the storage PUT (reached under the second host name "localhost") and room for more routes.
// Each route answers from its script (in turn, the last reply repeating) or its handler; every
// request is recorded, bodies are hashed (SHA-256) as they stream in and kept only up to a limit.
// Runs on the test's event loop.
class FakeCloud final : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path; // path and query, as sent
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body; // the first `keptBodyLimit` bytes
        qint64 bodySize = 0;
        QByteArray bodySha256; // lower-case hex of the whole body

        QByteArray header(const QByteArray& name) const; // first value, name ignoring case; null if absent
        bool hasHeader(const QByteArray& name) const;
        nlohmann::ordered_json json() const; // the body parsed; discarded when it is not JSON
        QString host() const;                // the Host header without the port
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<std::pair<QByteArray, QByteArray>> headers;
        std::chrono::milliseconds delay{0}; // answer after this much real time
        int holdUntil = 0;                  // answer only once this many requests reached the route
        bool hang = false;                  // never answer, keep the connection open
        bool closeEarly = false;            // drop the connection without an answer

        static Reply json(int status, const nlohmann::ordered_json& body);
        static Reply text(int status, const QByteArray& body);
        static Reply empty(int status = 200);
        Reply& after(std::chrono::milliseconds wait);
        Reply& holdingUntil(int requests);
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit FakeCloud(QObject* parent = nullptr);
    ~FakeCloud() override;

    // Listens on 127.0.0.1 at a free port; false if that failed.
    bool start();
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>"
    QString apiBaseUrl() const;
    // The storage host name: another name of the same loopback server.
    static QString storageHost() { return QStringLiteral("localhost"); }
    // "http://localhost:<port>" followed by `path`.
    QString storageUrl(const QString& path) const;
    // Points the app's build settings (API base URL, storage host) at this server.
    void useInEnvironment() const;

    // `path` is exact, or a prefix when it ends in '*'. A later route for the same key replaces it.
    void route(const QByteArray& method, const QString& path, Handler handler);
    // Scripted replies take precedence over the route's handler: taken in turn, the last one
    // repeating until cleared, or (`thenHandler`) the handler answering once they are used up.
    void script(const QByteArray& method, const QString& path, QList<Reply> replies, bool thenHandler = false);
    void clearScript(const QByteArray& method, const QString& path);

    const QList<Request>& requests() const { return requests_; }
    QList<Request> requests(const QString& path) const; // with that path (before any query)
    int count(const QString& path) const { return int(requests(path).size()); }
    void clearRequests() { requests_.clear(); }
    // Bodies longer than this are hashed and counted but not kept (default 1 MiB).
    void setKeptBodyLimit(qint64 bytes) { keptBodyLimit_ = bytes; }
    int openConnectionCount() const;
    // Replies held back by `holdingUntil` that are still unanswered; answering them all now.
    int heldCount() const { return int(held_.size()); }
    void releaseAllHeld();

    // ---- The REST service's state, used by the default routes ----
    // The REST paths.
    static inline const QString authenticatePath = QStringLiteral("/api/2/authentication/authenticate");
    static inline const QString reauthenticatePath = QStringLiteral("/api/2/authentication/reauthenticate");
    static inline const QString activitiesPath = QStringLiteral("/api/sessions/activities");
    static inline const QString athletesPath = QStringLiteral("/api/video/getAthletesWithTags");
    static inline const QString beginUploadPrefix = QStringLiteral("/api/1/upload/begin/");
    static inline const QString storagePrefix = QStringLiteral("/storage/");

    struct Account {
        QString email = QStringLiteral("coach@example.com");
        QString password = QStringLiteral("s3cret-Passw0rd");
        nlohmann::ordered_json account = {
            {"accountId", "acc-1"}, {"username", "coach@example.com"}, {"firstName", "Cora"}, {"lastName", "Coach"}};
        nlohmann::ordered_json athletes = nlohmann::ordered_json::array(); // sign-in answer
        nlohmann::ordered_json athletesWithTags = nlohmann::ordered_json::array();
        nlohmann::ordered_json activities = {"Running", "Cycling"};
    };
    Account& account() { return account_; }
    // Installs the default REST and storage routes over the state above.
    void installRestRoutes();
    // Tokens issued from now on expire at `exp` (seconds since the epoch).
    void setTokenExpiry(qint64 exp) { tokenExpiry_ = exp; }
    // Issues a fresh access/refresh token pair as if the user had signed in.
    std::pair<QString, QString> issueTokens();
    // Every access token issued so far stops being accepted (the next calls are answered with
    // `status`, 401 or 403).
    void expireAccessTokens(int status = 401);
    QString currentAccessToken() const { return accessToken_; }
    QString currentRefreshToken() const { return refreshToken_; }
    int unauthorizedStatus() const { return unauthorizedStatus_; }

    // A JWT whose payload is {"sub": subject, "exp": exp, "jti": serial}; signature not meaningful.
    static QString makeJwt(qint64 exp, const QString& subject = QStringLiteral("acc-1"), int serial = 0);
    static QString makeJwtWithPayload(const QByteArray& payloadJson);
    static QString base64Url(const QByteArray& bytes);

private:
    struct Connection;
    struct Route {
        Handler handler;
        QList<Reply> script;
        bool thenHandler = false;
    };
    struct Held {
        QPointer<QTcpSocket> socket;
        Reply reply;
        QString routeKey;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void dispatch(QTcpSocket* socket, Request request);
    void answer(QTcpSocket* socket, const Reply& reply);
    void releaseHeld();
    std::optional<std::pair<QString, Reply>> replyFor(const Request& request);
    Reply authorizedOr(const Request& request, const std::function<Reply()>& ok) const;

    QTcpServer* server_;
    quint16 port_ = 0;
    QHash<QTcpSocket*, std::shared_ptr<Connection>> connections_;
    QHash<QString, Route> routes_;      // key "METHOD path"
    QHash<QString, int> routeArrivals_; // requests that reached each route
    QList<Held> held_;
    QList<Request> requests_;
    qint64 keptBodyLimit_ = 1024 * 1024;

    Account account_;
    qint64 tokenExpiry_ = 4102444800; // 2100-01-01
    int serial_ = 0;
    QString accessToken_;
    QString refreshToken_;
    QList<QString> validAccessTokens_;
    int unauthorizedStatus_ = 401;
};
