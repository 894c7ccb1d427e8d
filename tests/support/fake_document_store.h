#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <optional>

class QTcpServer;
class QTcpSocket;

// A loopback stand-in for the cloud document store's REST API, on 127.0.0.1 at a free port:
// GET of a document with "mask.fieldPaths", PATCH with "updateMask.fieldPaths" (set-merge:
// masked fields set or removed, others kept, a missing document created) answering the
// document limited to "mask.fieldPaths". Documents keep typed field values and an update time
// that moves on every write. Fault hooks: a status for every request, held writes, raw values.
// Every request is recorded. Runs on the test's event loop.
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

    explicit FakeDocumentStore(QObject* parent = nullptr);
    ~FakeDocumentStore() override;

    bool start();
    // "http://127.0.0.1:<port>/v1"
    QString baseUrl() const;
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
    // While set, writes are held unapplied and unanswered until released, in arrival order.
    void setHoldWrites(bool hold) { holdWrites_ = hold; }
    int heldWriteCount() const { return int(held_.size()); }
    // Applies and answers the oldest held write; false if none is held.
    bool releaseHeldWrite();

    const QList<Request>& requests() const { return requests_; }
    int count(const QByteArray& method) const;
    void clearRequests() { requests_.clear(); }

private:
    struct Document {
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        QString updateTime;
    };
    struct Pending {
        QPointer<QTcpSocket> socket;
        Request request;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handle(QTcpSocket* socket, Request request);
    void applyWrite(QTcpSocket* socket, const Request& request);
    void answer(QTcpSocket* socket, int status, const nlohmann::ordered_json& body);
    nlohmann::ordered_json documentJson(const QString& path, const QUrlQuery& query) const;
    QString nextUpdateTime();

    QTcpServer* server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<QString, Document> documents_;
    QList<Pending> held_;
    QList<Request> requests_;
    int failureStatus_ = 0;
    std::optional<nlohmann::ordered_json> failureBody_;
    bool holdWrites_ = false;
    int writeCounter_ = 0;
};
