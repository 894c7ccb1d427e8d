#pragma once

#include "features/main/data/remote/document_store_records.h"
#include "features/main/data/remote/document_subscription.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class BoundedReply;
class Clock;
class QNetworkAccessManager;

// Client of the cloud document store's REST API: reads a document with a field mask, merges
// fields into it (PATCH with an update mask: other fields stay, a missing document is created),
// optionally only if the document is still as it was read, and follows a document by polling.
// Like a live client it keeps writes to one document in order, one at a time; holds back reads
// of a document while a write to it is pending; hands each confirmed write to the document's
// open subscriptions; and after a failed read or write lets them deliver their next read even
// if the document did not change. Field names must be plain names (letters, digits, "_"). UI
// thread only; owned by FirebaseStore.
class DocumentStoreClient final : public QObject
{
    Q_OBJECT
public:
    // Every answer: no pause over 30 s, whole within 60 s (a one-shot read: within its own time),
    // at most 4 MiB (a document holds at most 1 MiB).
    static constexpr std::chrono::milliseconds inactivityTimeout{30000};
    static constexpr std::chrono::milliseconds answerDeadline{60000};
    static constexpr qint64 maxAnswerSize = 4 * 1024 * 1024;

    DocumentStoreClient(DocumentStoreSettings settings, Clock& clock, QObject* parent = nullptr);
    // Talks through `network` (taken over), e.g. one that answers in-process.
    DocumentStoreClient(DocumentStoreSettings settings, Clock& clock, std::unique_ptr<QNetworkAccessManager> network,
                        QObject* parent = nullptr);
    ~DocumentStoreClient() override;

    // Reads the document once, giving up after `timeout`. Never throws.
    QCoro::Task<DocumentResult> read(QString collection, QString documentId, QStringList fieldMask,
                                     std::chrono::milliseconds timeout);
    // Merges `fields` (name -> typed value) into the document and waits for the store's answer:
    // the confirmed document limited to the written fields, or the failure. With
    // `expectedUpdateTime` the write is made only if the document's update time is still that
    // ("": only if there is no document); otherwise it fails as a conflict. Never throws.
    QCoro::Task<DocumentResult> mergeFields(QString collection, QString documentId, nlohmann::ordered_json fields,
                                            std::optional<QString> expectedUpdateTime = std::nullopt);
    // A subscription to the document that reads nothing until started.
    std::unique_ptr<DocumentSubscription> follow(const QString& collection, const QString& documentId,
                                                 const QStringList& fieldMask);

    // "collection/encoded-id"; the id is percent-encoded. Throws std::invalid_argument for an
    // empty id, "." or "..".
    static QString documentPath(const QString& collection, const QString& documentId);
    // The store's answer to a read or write as a result ("404 NOT_FOUND" is a missing document).
    static DocumentResult readAnswer(const BoundedReply& answer);
    // The same from the answer's status (0: none arrived), body and the transport's error text
    // (empty when the exchange completed). Any body is read as hostile input.
    static DocumentResult readAnswer(int status, const QByteArray& body, const QString& transportError);

private:
    friend class DocumentSubscription;
    struct PendingRead;
    struct PendingWrite;
    struct DocumentState {
        std::deque<std::shared_ptr<PendingWrite>> writes; // the first one is on the wire
        quint64 writeEpoch = 0;                           // writes finished so far
        QList<DocumentSubscription*> subscriptions;
    };

    // Owned by this client; deleteLater() when handled.
    BoundedReply* sendRead(const QString& path, const QStringList& fieldMask, std::chrono::milliseconds deadline);
    void sendWrite(const QString& path);
    void onWriteFinished(const QString& path, BoundedReply* answer);
    // A read or write of the document failed: its subscriptions deliver their next read.
    void markFailed(const QString& path);
    QUrl documentUrl(const QString& path, const QList<std::pair<QString, QString>>& query) const;
    bool isWritePending(const QString& path) const;
    quint64 writeEpoch(const QString& path) const;
    void addSubscription(const QString& path, DocumentSubscription* subscription);
    void removeSubscription(const QString& path, DocumentSubscription* subscription);

    DocumentStoreSettings settings_;
    Clock& clock_;
    QNetworkAccessManager* network_;
    QHash<QString, DocumentState> documents_;
    QList<std::shared_ptr<PendingRead>> reads_;
};
