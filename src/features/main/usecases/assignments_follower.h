#pragma once

#include "features/main/data/remote/assignments_feed.h"
#include "features/main/models/assignment.h"
#include "features/main/models/user.h"

#include <QObject>

class AppMessenger;
class FirebaseStore;
class LocalStore;
class SyncAssignments;

// Follows a user's cloud assignment list while started: each list read goes to SyncAssignments
// and the local list is told on; while changes are pending, or when the store could not keep a
// list, the next read is handed over too, changed or not. An unreadable list and a list the store
// cannot keep are shown. UI thread; owned by the main page's state holder.
class AssignmentsFollower final : public QObject
{
    Q_OBJECT
public:
    AssignmentsFollower(FirebaseStore& firebaseStore, SyncAssignments& syncAssignments, LocalStore& localStore,
                        AppMessenger& messenger, QObject* parent = nullptr);

    // Follows `user`'s list anew: one read now, then every poll.
    void start(const User& user);
    void stop();
    bool isFollowing() const { return feed_ != nullptr; }

signals:
    // After each list read was handled, also for an empty one: the local list as stored now.
    void listHandled(const QList<Assignment>& assignments);

private:
    void handle(const User& user, const AssignmentsUpdate& update);

    FirebaseStore& firebaseStore_;
    SyncAssignments& syncAssignments_;
    LocalStore& localStore_;
    AppMessenger& messenger_;
    AssignmentsFeed* feed_ = nullptr; // a child of this follower
    // Bumped on every start and stop, so an update of an earlier feed is ignored.
    quint64 generation_ = 0;
};
