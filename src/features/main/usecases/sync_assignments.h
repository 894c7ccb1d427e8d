#pragma once

#include "features/main/data/remote/assignment_dto.h"
#include "features/main/models/assignment.h"
#include "features/main/models/user.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <chrono>
#include <memory>

class Clock;
class FirebaseStore;
class LocalStore;
class SaveAssignmentsToCloud;

// Merges the cloud's assignment list into the local one and writes the result back to the
// cloud (after sign-in, after a data migration, and for the main page while it follows the
// cloud list). UI thread; owned by the registry.
class SyncAssignments final
{
public:
    // How long the first cloud read may take before the sync gives up without a change.
    static constexpr std::chrono::seconds firstReadTimeout{20};

    // Becomes `saveToCloud`'s cloud reader: a write before the first read runs this sync.
    SyncAssignments(LocalStore& localStore, FirebaseStore& firebaseStore, SaveAssignmentsToCloud& saveToCloud,
                    Clock& clock);

    // An unreadable or silent cloud document is logged and leaves both lists as they are; writes
    // to the cloud then keep waiting for a read. A call while another runs returns at once: the
    // running one merges the local list as it is when the cloud list arrives.
    QCoro::Task<> call();
    // A cloud list that arrived while the main page follows the user's document. Once the cloud
    // holds what this run has (SaveAssignmentsToCloud::isInStepWithCloud), the list replaces the
    // local one, the local last-sync times kept. Until then it is merged as `call` merges, and
    // the merge is written back when it adds to the cloud list (started, not awaited). Either
    // way, sensor names the store cannot key are left out of the local list.
    void followedListArrived(const User& user, const QList<AssignmentDto>& cloud);

private:
    // Shared with the running call, which may end after this object; the cloud reader given to
    // `saveToCloud` holds it weakly to know whether this object still exists.
    std::shared_ptr<bool> running_ = std::make_shared<bool>(false);
    LocalStore& localStore_;
    FirebaseStore& firebaseStore_;
    SaveAssignmentsToCloud& saveToCloud_;
    Clock& clock_;
};
