#include "features/main/data/remote/document_subscription.h"

#include "features/common/data/remote/bounded_reply.h"
#include "features/main/data/remote/document_store_client.h"
#include "services/generic/clock.h"

DocumentSubscription::DocumentSubscription(DocumentStoreClient& client, QString path, QStringList fieldMask)
    : client_(&client), path_(std::move(path)), fieldMask_(std::move(fieldMask))
{
}

DocumentSubscription::~DocumentSubscription()
{
    if (inFlight_) {
        inFlight_->disconnect(this);
        delete inFlight_; // aborts its request
    }
    if (client_ && started_)
        client_->removeSubscription(path_, this);
}

void DocumentSubscription::start()
{
    if (started_ || !client_)
        return;
    started_ = true;
    client_->addSubscription(path_, this);
    timer_ = client_->clock_.createTimer(this);
    connect(timer_, &ClockTimer::timeout, this, &DocumentSubscription::poll);
    timer_->start(client_->settings_.pollInterval, true);
    poll();
}

void DocumentSubscription::poll()
{
    if (!client_ || inFlight_)
        return;
    if (client_->isWritePending(path_)) {
        heldBack_ = true; // read again once the writes are done
        return;
    }
    heldBack_ = false;
    const quint64 epoch = client_->writeEpoch(path_);
    BoundedReply* answer = client_->sendRead(path_, fieldMask_, DocumentStoreClient::answerDeadline);
    inFlight_ = answer;
    connect(answer, &BoundedReply::finished, this, [this, answer, epoch] {
        inFlight_ = nullptr;
        answer->deleteLater();
        QPointer self(this);
        onReadFinished(DocumentStoreClient::readAnswer(*answer), epoch);
        if (self)
            emit readHandled();
    });
}

void DocumentSubscription::onReadFinished(const DocumentResult& result, quint64 writeEpochAtStart)
{
    if (!client_)
        return;
    // A read that overlapped a write may show the document before it: the write's confirmation
    // supersedes it, or, once no write is pending, a fresh read does.
    if (client_->isWritePending(path_) || client_->writeEpoch(path_) != writeEpochAtStart) {
        heldBack_ = true;
        if (!client_->isWritePending(path_))
            poll();
        return;
    }
    deliver(result);
}

void DocumentSubscription::deliver(const DocumentResult& result)
{
    if (std::holds_alternative<DocumentSnapshot>(result)) {
        if (last_ && *last_ == result && !deliverNextRead_)
            return;
        deliverNextRead_ = false;
    } else {
        const auto& error = std::get<DocumentStoreError>(result);
        if (last_ && std::holds_alternative<DocumentStoreError>(*last_))
            return; // still failing; reported once
        if (last_ && error.transient)
            return; // a snapshot was delivered: keep it and retry at the next poll
    }
    last_ = result;
    emit changed(result); // may delete this
}
