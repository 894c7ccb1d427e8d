/*
 * start drops any earlier feed, takes a new one from the Firebase store, records the current
 * generation and connects the feed to handle. handle shows errors, passes each list to
 * SyncAssignments, emits listHandled and, when the sync asks for it, requests the next read.
 */
#include "features/main/usecases/assignments_follower.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "app/environment_failure.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/remote/firebase_store.h"
#include "features/main/usecases/sync_assignments.h"
#include "services/generic/logger.h"

#include <QPointer>

#include <stdexcept>

namespace
{

const Logger followerLog(QStringLiteral("AssignmentsFollower"));

} // namespace

AssignmentsFollower::AssignmentsFollower(FirebaseStore& firebaseStore, SyncAssignments& syncAssignments,
                                         LocalStore& localStore, AppMessenger& messenger, QObject* parent)
    : QObject(parent), firebaseStore_(firebaseStore), syncAssignments_(syncAssignments), localStore_(localStore),
      messenger_(messenger)
{
}

void AssignmentsFollower::start(const User& user)
{
    stop();
    // The generation is captured after stop() has bumped it, so a lambda from an earlier start
    // sees a different value and drops its update.
    const quint64 generation = generation_;
    // release hands the follower a raw pointer, and setParent makes Qt delete the feed together
    // with the follower.
    feed_ = firebaseStore_.assignmentsChanges(user.emailAddress, user.id).release();
    feed_->setParent(this);
    connect(feed_, &AssignmentsFeed::changed, this, [this, generation, user](const AssignmentsUpdate& update) {
        if (generation == generation_)
            handle(user, update);
    });
    // The feed is connected before it starts, so its first read cannot be missed.
    feed_->start();
}

void AssignmentsFollower::stop()
{
    ++generation_;
    // Later: the feed may be the one whose update is being handled right now; the generation
    // keeps whatever it still delivers from being handled.
    if (feed_)
        std::exchange(feed_, nullptr)->deleteLater();
}

void AssignmentsFollower::handle(const User& user, const AssignmentsUpdate& update)
{
    if (const auto* error = std::get_if<AssignmentsError>(&update)) {
        followerLog.warning(QStringLiteral("Cloud assignments not readable: ") + error->message);
        messenger_.showErrorSnackBar(AppTexts::failureSyncAssignments(), error->message);
        return;
    }
    // A listener of listHandled or of the messenger could delete this follower, so self is checked
    // before feed_ is used again.
    QPointer self(this);
    // again starts as true, so a list the store could not keep still leads to the next read.
    bool again = true;
    try {
        again = syncAssignments_.followedListArrived(
            user, CloudAssignments{std::get<QList<AssignmentDto>>(update), feed_->lastUpdateTime()});
        emit listHandled(localStore_.getAssignments());
    } catch (const std::runtime_error& error) {
        EnvironmentFailure::show(messenger_, followerLog, QStringLiteral("Cloud assignments not stored"), error);
    }
    // feed_ is checked again because a slot may have called stop() meanwhile.
    if (self && again && feed_)
        feed_->deliverNextRead();
}
