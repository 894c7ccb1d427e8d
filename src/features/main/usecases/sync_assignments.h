#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

class Clock;
class FirebaseStore;
class LocalStore;
class SaveAssignmentsToCloud;

// Merges the cloud's assignment list into the local one and writes the result back to the
// cloud (after sign-in and after a data migration). UI thread; owned by the registry.
class SyncAssignments final {
public:
    // How long the first cloud read may take before the sync gives up without a change.
    static constexpr std::chrono::seconds firstReadTimeout{20};

    SyncAssignments(LocalStore& localStore, FirebaseStore& firebaseStore, SaveAssignmentsToCloud& saveToCloud,
                    Clock& clock)
        : localStore_(localStore), firebaseStore_(firebaseStore), saveToCloud_(saveToCloud), clock_(clock)
    {
    }

    // An unreadable or silent cloud document is logged and leaves both lists as they are.
    QCoro::Task<> call();

private:
    LocalStore& localStore_;
    FirebaseStore& firebaseStore_;
    SaveAssignmentsToCloud& saveToCloud_;
    Clock& clock_;
};
