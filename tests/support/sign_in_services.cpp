/*
 * Builds a real SignIn over the upload services' local store and REST client, with assignments
 * syncing to a fake document store.
 */
#include "support/sign_in_services.h"

#include "features/main/data/remote/document_store_client.h"

using namespace std::chrono_literals;

// Member order matters: documents starts before the client reads its base address, and each use
// case receives the members built before it; a failed start is only recorded in documentsStarted.
SignInServices::SignInServices(Clock& clock)
    : services(clock), documentsStarted(documents.start()),
      firebaseStore(
          std::make_unique<DocumentStoreClient>(
              DocumentStoreSettings{documents.baseUrl(), FakeDocumentStore::projectId, QStringLiteral("key"), 20s},
              clock),
          clock),
      saveToCloud(firebaseStore, services.remote.messenger),
      syncAssignments(store(), firebaseStore, saveToCloud, services.remote.messenger, clock),
      signIn(store(), services.rest, services.remote.crash, services.remote.messenger, syncAssignments, clock)
{
}
