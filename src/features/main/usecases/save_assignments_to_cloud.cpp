#include "features/main/usecases/save_assignments_to_cloud.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "features/main/data/remote/firebase_store.h"
#include "services/generic/logger.h"

QCoro::Task<> SaveAssignmentsToCloud::call(User user, QList<Assignment> assignments)
{
    Logger(QStringLiteral("SaveAssignmentsToCloud")).fine(QStringLiteral("Save assignments to cloud"));
    // Both collaborators live as long as the registry; this use case keeps no state.
    AppMessenger& messenger = messenger_;
    const FirebaseStoreResult result =
        co_await firebaseStore_.saveAssignments(std::move(assignments), user.emailAddress, user.id);
    if (const auto* failure = std::get_if<FirebaseStoreFailure>(&result))
        messenger.showErrorSnackBar(failure->errorMsg.value_or(AppTexts::failureSyncAssignments()), failure->errorDetails);
}
