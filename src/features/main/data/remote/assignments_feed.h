#pragma once

#include "features/main/data/remote/assignment_dto.h"
#include "features/main/data/remote/document_store_records.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

class Clock;
class DocumentSubscription;

// The document could not be read or understood; `message` says why (never the key).
struct AssignmentsError {
    QString message;
    bool operator==(const AssignmentsError&) const = default;
    QString toString() const { return QStringLiteral("AssignmentsError(") + message + QLatin1Char(')'); }
};

using AssignmentsUpdate = std::variant<QList<AssignmentDto>, AssignmentsError>;

// One state of a user's cloud list: its entries, the update time of the document that held
// them ("" when there was no document) and the number of the last write of the reading
// computer the document shows (0: none; see FirebaseStore::WriteMark).
struct CloudAssignments {
    QList<AssignmentDto> entries;
    QString updateTime;
    qint64 writeMark = 0;
    bool operator==(const CloudAssignments&) const = default;
};

using CloudRead = std::variant<CloudAssignments, AssignmentsError>;

// The stream of a user's cloud assignment lists: one update for the document's state when
// started, then one after every change. An unreadable document arrives as an AssignmentsError,
// never as an exception. Nothing is read before `start`; destroying the feed stops it. UI thread
// only; owned by whoever asked FirebaseStore for it.
class AssignmentsFeed final : public QObject
{
    Q_OBJECT
public:
    // `subscription` is null when the document cannot be named; the feed then reports
    // `setupError` once started.
    AssignmentsFeed(std::unique_ptr<DocumentSubscription> subscription, QByteArray fernetKey, Clock& clock,
                    QString setupError = {});
    ~AssignmentsFeed() override;

    void start();
    // Starts the feed and waits for its first update, at most `timeout`; none on time-out.
    QCoro::Task<std::optional<AssignmentsUpdate>> first(std::chrono::milliseconds timeout);
    // The update time of the document behind the last list emitted ("" when there was none).
    const QString& lastUpdateTime() const { return lastUpdateTime_; }
    // Emits the next list read even if the document did not change: the last one could not be
    // kept.
    void deliverNextRead();

signals:
    void changed(const AssignmentsUpdate& update);

private:
    void onDocument(const DocumentResult& result);

    std::unique_ptr<DocumentSubscription> subscription_;
    QByteArray fernetKey_;
    Clock& clock_;
    QString setupError_;
    QString lastUpdateTime_;
    bool started_ = false;
};
