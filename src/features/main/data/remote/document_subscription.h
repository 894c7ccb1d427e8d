#pragma once

#include "features/main/data/remote/document_store_records.h"

#include <QObject>
#include <QPointer>

#include <optional>

class BoundedReply;
class ClockTimer;
class DocumentStoreClient;

// Follows one document: reads it when started, then again every poll interval, and emits
// `changed` with the first result and whenever the document differs from what was last
// emitted. A confirmed write of the same client is emitted too, and so is the first read after
// a read or write of the client failed, changed or not (whoever waits for the store to answer
// again hears of it). Failures: the first one before any snapshot is emitted; later transient
// ones are retried silently at the next poll; a lasting failure is emitted once. Destroying the
// subscription stops it. UI thread only; owned by the caller of DocumentStoreClient::follow.
class DocumentSubscription final : public QObject
{
    Q_OBJECT
public:
    ~DocumentSubscription() override;

    // Reads at once and starts polling. Nothing is read before.
    void start();
    // Emits the next read even if the document did not change (what was emitted last was lost).
    void deliverNextRead() { deliverNextRead_ = true; }

signals:
    void changed(const DocumentResult& result);
    // A read has been answered and handled, whether or not it changed anything.
    void readHandled();

private:
    friend class DocumentStoreClient;
    DocumentSubscription(DocumentStoreClient& client, QString path, QStringList fieldMask);

    void poll();
    void onReadFinished(const DocumentResult& result, quint64 writeEpochAtStart);
    void deliver(const DocumentResult& result);

    QPointer<DocumentStoreClient> client_;
    QString path_;
    QStringList fieldMask_;
    ClockTimer* timer_ = nullptr;
    QPointer<BoundedReply> inFlight_;
    bool started_ = false;
    bool heldBack_ = false;
    bool deliverNextRead_ = false;
    std::optional<DocumentResult> last_;
};
