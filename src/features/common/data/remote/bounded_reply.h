#pragma once

#include "features/common/data/remote/answer_limits.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class Clock;
class ClockTimer;

// Reads the answer of one request made through Qt's network access as it arrives, within its
// AnswerLimits (time on the Clock): a body over the cap (declared or received), a pause longer
// than the inactivity timeout or an answer not whole by the deadline aborts the reply, which
// closes its connection, and frees what was read. `finished` is raised once, when the reply
// finished or a limit ended it; nothing is raised when the reply is destroyed unfinished (its
// network went away with its owner). Lives on the UI thread; owned by the client that made the
// request, for one exchange; the reply stays its network's child and goes with this object.
class BoundedReply final : public QObject
{
    Q_OBJECT
public:
    BoundedReply(QNetworkReply* reply, Clock& clock, AnswerLimits limits, QObject* parent = nullptr);
    ~BoundedReply() override;

    bool isFinished() const { return finished_; }
    QCoro::Task<> waitForFinished();
    // The limit that ended the exchange, if one did.
    std::optional<AnswerLimit> brokenLimit() const { return broken_; }
    // The answer's status; 0 when no answer came or a limit ended the exchange.
    int status() const;
    // Why the exchange failed: the broken limit or the transport's error; empty when it did not.
    QString errorText() const;
    // The reply, for its headers and error; null once it is gone.
    QNetworkReply* reply() const { return reply_; }
    // The body read so far; the whole body once finished.
    const QByteArray& body() const { return body_; }
    QByteArray takeBody() { return std::exchange(body_, {}); }

signals:
    void finished();

private:
    void checkDeclaredLength();
    void takeArrived();
    void onReplyFinished();
    void end(AnswerLimit limit);
    void stopTimers();

    QPointer<QNetworkReply> reply_;
    AnswerLimits limits_;
    ClockTimer* idleTimer_;
    ClockTimer* deadlineTimer_;
    QByteArray body_;
    std::optional<AnswerLimit> broken_;
    bool finished_ = false;
};
