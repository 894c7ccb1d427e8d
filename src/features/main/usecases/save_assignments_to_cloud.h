#pragma once

#include "features/main/models/assignment.h"
#include "features/main/models/user.h"

#include <QCoro/QCoroTask>
#include <QList>

class AppMessenger;
class FirebaseStore;

// Writes a user's whole assignment list to the cloud and tells the user when that failed.
// UI thread; owned by the registry.
class SaveAssignmentsToCloud final {
public:
    SaveAssignmentsToCloud(FirebaseStore& firebaseStore, AppMessenger& messenger)
        : firebaseStore_(firebaseStore), messenger_(messenger)
    {
    }

    // Returns when the write has ended; a failure shows "Failed to sync assignments in the cloud".
    QCoro::Task<> call(User user, QList<Assignment> assignments);

private:
    FirebaseStore& firebaseStore_;
    AppMessenger& messenger_;
};
