#pragma once

#include "features/main/data/remote/firebase_store.h"
#include "features/main/usecases/save_assignments_to_cloud.h"
#include "features/main/usecases/sign_in.h"
#include "features/main/usecases/sync_assignments.h"
#include "support/fake_document_store.h"
#include "support/upload_services.h"

class Clock;

// A real SignIn over a real local store, the loopback fake cloud and the fake document store of
// assignments. Messages go to the remote harness's recording host.
class SignInServices
{
public:
    explicit SignInServices(Clock& clock);

    FakeCloud& cloud() { return services.remote.cloud; }
    LocalStore& store() { return services.store; }

    UploadServices services;
    FakeDocumentStore documents;
    const bool documentsStarted;
    FirebaseStore firebaseStore;
    SaveAssignmentsToCloud saveToCloud;
    SyncAssignments syncAssignments;
    SignIn signIn;
};
