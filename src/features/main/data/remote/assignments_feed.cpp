/*
 * Turns document subscription results into assignment updates. The constructor routes the
 * subscription's changed signal to onDocument. onDocument decrypts each snapshot with the stored
 * key at the clock's current time and emits changed with either the list or an AssignmentsError.
 * start runs the subscription once; when there is no subscription, it queues a single setup error
 * instead. first waits for whichever comes first, an update or a clock timer, through a
 * FirstUpdate helper that settles only once.
 */
#include "features/main/data/remote/assignments_feed.h"

#include "features/main/data/remote/assignments_codec.h"
#include "features/main/data/remote/document_subscription.h"
#include "services/generic/clock.h"

#include <QCoroSignal>
#include <QPointer>

namespace
{

// Resolves once, with the first update or with none when the time is up.
class FirstUpdate final : public QObject
{
    Q_OBJECT
public:
    void settle(const std::optional<AssignmentsUpdate>& update)
    {
        // Both an update and the timer can arrive; only the first settle counts, and later ones
        // are dropped.
        if (settled_)
            return;
        settled_ = true;
        result_ = update;
        emit settled();
    }
    const std::optional<AssignmentsUpdate>& result() const { return result_; }

signals:
    void settled();

private:
    bool settled_ = false;
    std::optional<AssignmentsUpdate> result_;
};

} // namespace

AssignmentsFeed::AssignmentsFeed(std::unique_ptr<DocumentSubscription> subscription, QByteArray fernetKey, Clock& clock,
                                 QString setupError)
    : subscription_(std::move(subscription)), fernetKey_(std::move(fernetKey)), clock_(clock),
      setupError_(std::move(setupError))
{
    if (subscription_)
        connect(subscription_.get(), &DocumentSubscription::changed, this, &AssignmentsFeed::onDocument);
}

AssignmentsFeed::~AssignmentsFeed() = default;

void AssignmentsFeed::start()
{
    if (started_)
        return;
    started_ = true;
    if (subscription_) {
        subscription_->start();
        return;
    }
    // Reported from the event loop, like every other update.
    QMetaObject::invokeMethod(
        this, [this] { emit changed(AssignmentsError{setupError_}); }, Qt::QueuedConnection);
}

QCoro::Task<std::optional<AssignmentsUpdate>> AssignmentsFeed::first(std::chrono::milliseconds timeout)
{
    // The lambdas capture waiter by reference; because waiter is their context object, these
    // connections end when it is destroyed with the coroutine frame.
    FirstUpdate waiter;
    connect(this, &AssignmentsFeed::changed, &waiter,
            [&waiter](const AssignmentsUpdate& update) { waiter.settle(update); });
    ClockTimer* timer = clock_.createTimer(&waiter);
    connect(timer, &ClockTimer::timeout, &waiter, [&waiter] { waiter.settle(std::nullopt); });
    timer->start(timeout, false);
    // Connecting before start means no update that start triggers is missed; on a feed that is
    // already started, first waits for the next change.
    start();
    co_await qCoro(&waiter, &FirstUpdate::settled);
    co_return waiter.result();
}

void AssignmentsFeed::deliverNextRead()
{
    if (subscription_)
        subscription_->deliverNextRead();
}

void AssignmentsFeed::onDocument(const DocumentResult& result)
{
    if (const auto* error = std::get_if<DocumentStoreError>(&result)) {
        emit changed(AssignmentsError{error->details});
        return;
    }
    const qint64 now = clock_.now().toSecsSinceEpoch();
    const auto& snapshot = std::get<DocumentSnapshot>(result);
    AssignmentsUpdate update;
    try {
        update = AssignmentsCodec::decode(snapshot, fernetKey_, now);
        // lastUpdateTime_ changes only when decoding succeeds; a document that does not exist
        // resets it to "".
        lastUpdateTime_ = snapshot.exists ? snapshot.updateTime : QString();
    } catch (const std::exception& error) {
        update = AssignmentsError{QString::fromUtf8(error.what())};
    }
    emit changed(update);
}

#include "assignments_feed.moc"
