#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;
class QUrl;

// A stand-in for the cloud document store's REST API, on 127.0.0.1 at a free port or in-process
// through createNetwork(): GET of a document with "mask.fieldPaths", PATCH with
// "updateMask.fieldPaths" (set-merge: masked fields set or removed, others kept, a missing
// document created) answering the document limited to "mask.fieldPaths", refused when its
// "currentDocument.exists" or "currentDocument.updateTime" precondition does not hold.
// Documents keep typed field values and an update time that moves on every write. Fault hooks: a
// status for every request, held writes, raw values, an odd update time in one answer. Every
// request is recorded. Runs on the test's event loop.
class FakeDocumentStore final : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString documentPath; // "collection/id", the id decoded
        QUrlQuery query;
        nlohmann::ordered_json body;
    };
    // Sends the answer to whoever asked (a status and a JSON body).
    using Responder = std::function<void(int status, const nlohmann::ordered_json& body)>;

    explicit FakeDocumentStore(QObject* parent = nullptr);
    ~FakeDocumentStore() override;

    bool start();
    // "http://127.0.0.1:<port>/v1"
    QString baseUrl() const;
    // A network that hands every request to this store in-process (answered from the event loop),
    // for clients at baseUrl(); much faster than the loopback socket. It must not outlive the store.
    std::unique_ptr<QNetworkAccessManager> createNetwork();
    // Takes a request as the socket does (method, full URL, body) and answers it through `respond`.
    void handle(const QByteArray& method, const QUrl& url, const QByteArray& body, Responder respond);
    static inline const QString projectId = QStringLiteral("test-project");

    // Typed fields ({"name": {"stringValue": "..."}}) of a document; none when it does not exist.
    std::optional<nlohmann::ordered_json> fields(const QString& documentPath) const;
    QString updateTime(const QString& documentPath) const;
    // Creates or replaces the whole document, as another client would.
    void setDocument(const QString& documentPath, const nlohmann::ordered_json& fields);
    // Sets one field to a raw typed value (e.g. {"integerValue": "5"}), creating the document.
    void setRawField(const QString& documentPath, const QString& field, const nlohmann::ordered_json& value);
    void deleteDocument(const QString& documentPath);

    // Every request is answered with this status and an error body until cleared (0); with a
    // `body`, that body instead of the store's own error answer.
    void setFailureStatus(int status, std::optional<nlohmann::ordered_json> body = std::nullopt)
    {
        failureStatus_ = status;
        failureBody_ = std::move(body);
    }
    // The next answer that holds a document (to a read or a write) shows `updateTime` as the
    // document's update time, or none when it is std::nullopt, as a faulty store might.
    void showUpdateTimeOnce(std::optional<QString> updateTime) { shownUpdateTime_ = std::move(updateTime); }
    void showStoredUpdateTimes() { shownUpdateTime_.reset(); }
    // While set, writes are held unapplied and unanswered until released, in arrival order.
    void setHoldWrites(bool hold) { holdWrites_ = hold; }
    int heldWriteCount() const { return int(held_.size()); }
    const Request& heldWrite(int index) const { return held_.at(index).request; }
    // Applies and answers the held write at `index` (by default the oldest); false if none is.
    bool releaseHeldWrite(int index = 0);

    // Called as each request arrives, before it is handled.
    void setRequestHook(std::function<void(const Request&)> hook) { requestHook_ = std::move(hook); }
    const QList<Request>& requests() const { return requests_; }
    int count(const QByteArray& method) const;
    void clearRequests() { requests_.clear(); }

private:
    struct Document {
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        QString updateTime;
    };
    struct Pending {
        Request request;
        Responder respond;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handle(Request request, const Responder& respond);
    void applyWrite(const Request& request, const Responder& respond);
    // The status and reason a write's precondition fails with; none when it holds.
    std::optional<std::pair<int, QString>> failedPrecondition(const Request& request) const;
    static void answer(QTcpSocket* socket, int status, const nlohmann::ordered_json& body);
    nlohmann::ordered_json documentJson(const QString& path, const QUrlQuery& query);
    QString nextUpdateTime();

    QTcpServer* server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QString, Document> documents_;
    QList<Pending> held_;
    QList<Request> requests_;
    std::function<void(const Request&)> requestHook_;
    int failureStatus_ = 0;
    std::optional<nlohmann::ordered_json> failureBody_;
    bool holdWrites_ = false;
    std::optional<std::optional<QString>> shownUpdateTime_;
    int writeCounter_ = 0;
};
