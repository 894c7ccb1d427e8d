#pragma once

#include "features/main/models/assignment.h"
#include "features/main/models/user.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>

class AppMessenger;
class FirebaseStore;

// Writes a user's whole assignment list to the cloud and tells the user when that failed.
// A list is only written once this run of the app has read the user's cloud list: until then
// the write waits (the change is in the local store) and the cloud list is read first, so that
// a team's list is never overwritten unread. Also the one place that knows whether the cloud
// holds what this run has: only then may a cloud list replace the local one. UI thread; owned by
// the registry.
class SaveAssignmentsToCloud final
{
public:
    // Reads the signed-in user's cloud list, merges it into the local one and writes the result.
    using CloudReader = std::function<QCoro::Task<>()>;

    SaveAssignmentsToCloud(FirebaseStore& firebaseStore, AppMessenger& messenger)
        : firebaseStore_(firebaseStore), messenger_(messenger)
    {
    }

    // Returns when the write has ended; a failure shows "Failed to sync assignments in the cloud".
    // Before the user's cloud list was read, runs the cloud reader instead (which writes the
    // merged list once the read succeeds).
    QCoro::Task<> call(User user, QList<Assignment> assignments);

    void setCloudReader(CloudReader reader) { cloudReader_ = std::move(reader); }
    // Called once this run of the app has read the user's cloud list.
    void markCloudRead(const QString& userId) { cloudRead_.insert(userId); }
    // Called when a cloud list read after that already held the whole local list.
    void markInStep(const QString& userId) { inStep_->insert(userId); }
    // Whether the cloud list was read and the last write since (or the read itself) left the
    // cloud holding the local list. A failed write ends it until a write succeeds.
    bool isInStepWithCloud(const QString& userId) const { return inStep_->contains(userId); }

private:
    FirebaseStore& firebaseStore_;
    AppMessenger& messenger_;
    CloudReader cloudReader_;
    QSet<QString> cloudRead_;
    // Shared with running writes, which may end after this object.
    std::shared_ptr<QSet<QString>> inStep_ = std::make_shared<QSet<QString>>();
};
