/*
 * Guards a QNetworkReply with two Clock timers. The idle timer restarts on new headers, downloaded
 * bytes and upload progress; the deadline timer runs once from construction. Each readyRead pulls
 * what arrived into body_ through the cap. Whichever comes first of the reply finishing, a limit
 * (end) or the reply's destruction sets finished_. Every later handler checks that flag, so
 * finished is emitted at most once.
 */
#include "features/common/data/remote/bounded_reply.h"

#include "services/generic/clock.h"

#include <QNetworkReply>

#include <QCoro/QCoroSignal>

BoundedReply::BoundedReply(QNetworkReply* reply, Clock& clock, AnswerLimits limits, QObject* parent)
    : QObject(parent), reply_(reply), limits_(limits), idleTimer_(clock.createTimer(this)),
      deadlineTimer_(clock.createTimer(this))
{
    const auto restartIdleTimer = [this] { idleTimer_->start(limits_.inactivityTimeout, false); };
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, restartIdleTimer] {
        restartIdleTimer();
        checkDeclaredLength();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, restartIdleTimer] {
        restartIdleTimer();
        takeArrived();
    });
    connect(reply, &QNetworkReply::uploadProgress, this, restartIdleTimer);
    connect(reply, &QNetworkReply::finished, this, &BoundedReply::onReplyFinished);
    connect(reply, &QObject::destroyed, this, [this] {
        // Its network is gone with the client that owned it: nobody waits for an answer.
        finished_ = true;
        stopTimers();
    });
    connect(idleTimer_, &ClockTimer::timeout, this, [this] { end(AnswerLimit::inactivity); });
    connect(deadlineTimer_, &ClockTimer::timeout, this, [this] { end(AnswerLimit::deadline); });
    restartIdleTimer();
    deadlineTimer_->start(limits_.deadline, false);
    // The reply's finished signal may have gone out before these connections existed. The queued
    // call runs onReplyFinished from the event loop, after the caller has had a chance to connect
    // to finished.
    if (reply->isFinished())
        QMetaObject::invokeMethod(this, &BoundedReply::onReplyFinished, Qt::QueuedConnection);
}

BoundedReply::~BoundedReply()
{
    if (!reply_)
        return;
    // Disconnected first, so nothing the abort raises reaches this object while it is being
    // destroyed.
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
}

QCoro::Task<> BoundedReply::waitForFinished()
{
    if (!finished_)
        co_await qCoro(this, &BoundedReply::finished);
}

int BoundedReply::status() const
{
    if (broken_ || !reply_)
        return 0;
    return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString BoundedReply::errorText() const
{
    if (broken_)
        return limits_.describe(*broken_);
    if (!reply_)
        return QStringLiteral("The request was dropped");
    return reply_->error() != QNetworkReply::NoError ? reply_->errorString() : QString();
}

void BoundedReply::checkDeclaredLength()
{
    // Refused before its first byte: waiting for it would only cost time.
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // Example: a declared 5 MiB against the default 4 MiB cap ends the exchange before any of the
    // body is read.
    if (length.isValid() && length.toLongLong() > limits_.maxBodySize)
        end(AnswerLimit::size);
}

void BoundedReply::takeArrived()
{
    if (finished_)
        return;
    // The bytesAvailable test rejects the data before readAll copies it in; appendWithinCap then
    // checks the bytes actually read.
    if (reply_->bytesAvailable() > limits_.maxBodySize - body_.size() ||
        !appendWithinCap(body_, reply_->readAll(), limits_.maxBodySize))
        end(AnswerLimit::size);
}

void BoundedReply::onReplyFinished()
{
    if (finished_)
        return;
    takeArrived();
    // The final takeArrived may have ended the exchange on size, which has already emitted
    // finished.
    if (finished_)
        return;
    finished_ = true;
    stopTimers();
    emit finished();
}

void BoundedReply::end(AnswerLimit limit)
{
    if (finished_)
        return;
    finished_ = true;
    broken_ = limit;
    stopTimers();
    body_ = QByteArray();
    // Cut off before the abort, so the reply's signals reach none of the handlers.
    reply_->disconnect(this);
    reply_->abort(); // closes its connection
    emit finished();
}

void BoundedReply::stopTimers()
{
    idleTimer_->stop();
    deadlineTimer_->stop();
}
