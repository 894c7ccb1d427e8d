#pragma once

#include "features/main/data/remote/firebase_store.h"
#include "features/main/models/assignment.h"
#include "features/main/models/user.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class AppMessenger;

// Writes a user's whole assignment list to the cloud over the list it was merged with, and
// tells the user when that failed. UI thread; owned by the registry.
class SaveAssignmentsToCloud final
{
public:
    // How a write ended. `updateTime`: the document's update time after a written list.
    // `unanswered`: it failed without an answer, so the list may have been written.
    struct Outcome {
        enum class Kind { written, changedMeanwhile, failed };
        Kind kind;
        QString updateTime;
        bool unanswered = false;
    };

    SaveAssignmentsToCloud(FirebaseStore& firebaseStore, AppMessenger& messenger)
        : firebaseStore_(firebaseStore), messenger_(messenger)
    {
    }

    // Writes `assignments`, marked as `mark`, only if the document is still as read
    // (`readUpdateTime`, "" when there was none): else nothing is written and the outcome says
    // so. A failure shows "Failed to sync assignments in the cloud" with its details when
    // `report` is set, and is logged. Returns when the write has ended.
    QCoro::Task<Outcome> call(User user, QList<Assignment> assignments, QString readUpdateTime,
                              FirebaseStore::WriteMark mark, bool report);

private:
    FirebaseStore& firebaseStore_;
    AppMessenger& messenger_;
};
