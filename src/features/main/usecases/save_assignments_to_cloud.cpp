#include "features/main/usecases/save_assignments_to_cloud.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "features/main/data/remote/firebase_store.h"
#include "services/generic/logger.h"

QCoro::Task<> SaveAssignmentsToCloud::call(User user, QList<Assignment> assignments)
{
    const Logger log(QStringLiteral("SaveAssignmentsToCloud"));
    if (!cloudRead_.contains(user.id)) {
        log.info(QStringLiteral("The cloud assignments are not read yet: reading them before any write"));
        if (cloudReader_) {
            const CloudReader reader = cloudReader_; // the use case lives as long as the registry
            co_await reader();
        }
        co_return;
    }
    log.fine(QStringLiteral("Save assignments to cloud"));
    // Both collaborators live as long as the registry.
    AppMessenger& messenger = messenger_;
    const std::shared_ptr<QSet<QString>> inStep = inStep_;
    const FirebaseStoreResult result =
        co_await firebaseStore_.saveAssignments(std::move(assignments), user.emailAddress, user.id);
    if (const auto* failure = std::get_if<FirebaseStoreFailure>(&result)) {
        inStep->remove(user.id);
        messenger.showErrorSnackBar(failure->errorMsg.value_or(AppTexts::failureSyncAssignments()),
                                    failure->errorDetails);
    } else {
        inStep->insert(user.id);
    }
}
