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
class FirebaseStore;
class LocalStore;
class SaveAssignmentsToCloud;

// Keeps the local assignment list and the user's cloud list in step. Every meeting of a cloud
// list with the local list (sign-in, a migration, each followed list, each push) is one merge
// per sensor against the base, the last cloud list this computer saw and kept (LocalStore's
// AssignmentSyncState): a sensor changed only here keeps the local value, one changed only in
// the cloud takes the cloud's, one changed on both sides keeps the local one (this computer's
// user acted last here). Each local change is pending, under its own number, until a write
// holding it is confirmed; while anything is pending a cloud list never replaces the local list.
// A push reads the cloud list, merges, keeps the merge and writes it only if the cloud list is
// still as read, reading again when it was not; one push runs at a time. The base changes only
// once the local store has kept the merge. UI thread; owned by the registry.
class SyncAssignments final
{
public:
    // How long a read of the cloud list may take.
    static constexpr std::chrono::seconds readTimeout{20};
    // Reads and writes in a row that find the cloud list changed meanwhile before a push stops
    // (the changes stay pending for the next one).
    static constexpr int maxAttempts = 5;

    SyncAssignments(LocalStore& localStore, FirebaseStore& firebaseStore, SaveAssignmentsToCloud& saveToCloud,
                    AppMessenger& messenger);
    ~SyncAssignments();

    // Meets the cloud list and pushes the merge (after sign-in, after a data migration). A cloud
    // that cannot be read or written shows "Failed to sync assignments in the cloud"; the result
    // is the error of a local store that could not keep the merge (then nothing changed).
    QCoro::Task<std::optional<QString>> call();
    // One local change of the user's: `assignments` becomes the local list, every sensor whose
    // value it changes pending under one new number, and a push starts (not awaited). Throws the
    // store's error (std::runtime_error) when it cannot keep the change.
    void changeLocally(const QList<Assignment>& assignments);
    // A cloud list that arrived while the main page follows the user's document: it replaces the
    // local list when nothing is pending, else it is merged and the merge pushed. A list older
    // than the base is skipped. True while changes are pending: the next read is to be handed
    // over too, changed or not, so they are pushed again. Throws the store's error
    // (std::runtime_error) when it cannot keep the result: nothing changed then.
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
    // Stores `merged` as the local list and returns the state to store after it: `cloud` as the
    // base, every sensor the merge keeps apart from the cloud pending. Throws the store's error.
    AssignmentSyncState keep(const User& user, const CloudAssignments& cloud, const QList<Assignment>& merged,
                             const QList<Assignment>& local, AssignmentSyncState state);
    // `write` was confirmed: the document's update time is now `updateTime`.
    void confirm(const User& user, const AssignmentSyncState::Write& write, const QString& updateTime);
    // `writeNumber` was refused: it never lands.
    void forget(const User& user, qint64 writeNumber);
    // Stores `state` when it differs from `before`.
    void save(const AssignmentSyncState& state, const AssignmentSyncState& before);
    AssignmentSyncState syncState() const;
    bool isSignedIn(const User& user) const;

    LocalStore& localStore_;
    FirebaseStore& firebaseStore_;
    SaveAssignmentsToCloud& saveToCloud_;
    AppMessenger& messenger_;
    // Running pushes hold it weakly: they end quietly once this object is gone.
    std::unique_ptr<AssignmentPushes> pushes_;
};
