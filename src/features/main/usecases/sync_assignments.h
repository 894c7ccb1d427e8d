#pragma once

#include "features/main/data/remote/assignments_feed.h"
#include "features/main/models/assignment.h"
#include "features/main/models/assignment_sync_state.h"
#include "features/main/models/user.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppMessenger;
class AssignmentPushes;
class Clock;
class FirebaseStore;
class LocalStore;
class SaveAssignmentsToCloud;

// Keeps the local assignment list and the user's cloud list in step. Every meeting of a cloud
// list with the local list (sign-in, a migration, each followed list, each push) is one merge
// per sensor (AssignmentMerge::meet): a sensor the user changed here keeps the local value, any
// other takes the cloud's. Each local change is pending, under its own number and with the value
// it gave, until a write holding it is confirmed; while anything is pending a cloud list never
// replaces the local list. A push reads the cloud list, merges, keeps the merge and writes it only
// if the cloud list is still as read, reading again when it was not; one push runs at a time. What
// is known of the cloud (LocalStore's AssignmentSyncState) is stored before the local list it goes
// with, so a list that cannot be stored leaves only changes it does not show, which count for
// nothing. UI thread; owned by the registry.
class SyncAssignments final
{
public:
    // How long a read of the cloud list may take.
    static constexpr std::chrono::seconds readTimeout{20};
    // Reads and writes in a row that find the cloud list changed meanwhile before a push stops
    // (the changes stay pending for the next one).
    static constexpr int maxAttempts = 5;
    // How far ahead of this computer's clock the update time of the last cloud list kept may lie
    // and still put later answers in order.
    static constexpr std::chrono::hours maxClockLead{24};

    SyncAssignments(LocalStore& localStore, FirebaseStore& firebaseStore, SaveAssignmentsToCloud& saveToCloud,
                    AppMessenger& messenger, Clock& clock);
    ~SyncAssignments();

    // Meets the cloud list and pushes the merge (after sign-in, after a data migration). A cloud
    // that cannot be read or written shows "Failed to sync assignments in the cloud"; the result
    // is the error of a local store that could not keep the merge (then nothing of it counts).
    QCoro::Task<std::optional<QString>> call();
    // One local change of the user's: every sensor whose value it changes pending under one new
    // number, `assignments` the local list, and a push starts (not awaited). Throws the store's
    // error (std::runtime_error) when it cannot keep the change.
    void changeLocally(const QList<Assignment>& assignments);
    // A cloud list that arrived while the main page follows the user's document: it replaces the
    // local list when nothing is pending, else it is merged and the merge pushed. A list older
    // than the base is skipped. True while changes are pending: the next read is to be handed
    // over too, changed or not, so they are pushed again. Throws the store's error
    // (std::runtime_error) when it cannot keep the result: nothing of it counts then.
    bool followedListArrived(const User& user, const CloudAssignments& cloud);
    // Pushes the pending changes again, if any (the store is reachable again).
    void pushPending();
    // Whether a push is under way.
    bool isPushing() const;

private:
    enum class Report { always, unlessFailing };
    // How a round of read, merge and write ended.
    struct Round {
        bool failed = false; // the cloud could not be read or written
        std::optional<QString> storeFailure;
    };

    void requestPush(const User& user, Report report);
    QCoro::Task<> pushShowingStoreFailure(User user, bool report);
    QCoro::Task<std::optional<QString>> push(User user, bool report);
    QCoro::Task<Round> round(User user, bool report);
    // Stores `state` (when it differs from `stored`), then `merged` as the local list. Throws the
    // store's error.
    void keep(const User& user, const QList<Assignment>& merged, const QList<Assignment>& local,
              const AssignmentSyncState& state, const AssignmentSyncState& stored);
    // `write` was confirmed: the document's update time is now `updateTime`.
    void confirm(const User& user, const AssignmentSyncState::Write& write, const QString& updateTime);
    // The write marked `mark` was refused: it never lands.
    void forget(const User& user, qint64 mark);
    // A cloud list of `updateTime` is older than the one kept: an answer that arrived out of order.
    bool isOlderThanTheBase(const QString& updateTime, const AssignmentSyncState& state) const;
    // The cloud list of `updateTime` becomes the base; its time only when it can be right, else
    // the base keeps the time it had, so that later answers are still put in order.
    void rebase(AssignmentSyncState& state, const QString& updateTime) const;
    bool isBeyondTheClock(const QString& updateTime) const;
    // Stores `state` when it differs from `stored`.
    void save(const AssignmentSyncState& state, const AssignmentSyncState& stored);
    AssignmentSyncState storedState() const;
    // The local list, what is stored of the cloud list, and that as the list has it: the intended
    // change pending where the list shows it, and no longer intended.
    struct Known {
        QList<Assignment> local;
        AssignmentSyncState stored;
        AssignmentSyncState state;
    };
    Known known() const;
    bool isSignedIn(const User& user) const;

    LocalStore& localStore_;
    FirebaseStore& firebaseStore_;
    SaveAssignmentsToCloud& saveToCloud_;
    AppMessenger& messenger_;
    Clock& clock_;
    // Running pushes hold it weakly: they end quietly once this object is gone.
    std::unique_ptr<AssignmentPushes> pushes_;
};
