#include "features/main/usecases/save_assignments_to_cloud.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "features/main/data/remote/firebase_store.h"
#include "services/generic/logger.h"

QCoro::Task<SaveAssignmentsToCloud::Outcome> SaveAssignmentsToCloud::call(User user, QList<Assignment> assignments,
                                                                          QString readUpdateTime, bool report)
{
    const Logger log(QStringLiteral("SaveAssignmentsToCloud"));
    log.fine(QStringLiteral("Save assignments to cloud"));
    // Both collaborators live as long as the registry.
    AppMessenger& messenger = messenger_;
    const FirebaseStoreResult result = co_await firebaseStore_.saveAssignments(
        std::move(assignments), user.emailAddress, user.id, std::move(readUpdateTime));
    if (const auto* success = std::get_if<FirebaseStoreSuccess>(&result))
        co_return Outcome{Outcome::Kind::written, success->updateTime};
    const auto& failure = std::get<FirebaseStoreFailure>(result);
    if (failure.changedMeanwhile) {
        log.info(QStringLiteral("The cloud assignments changed since they were read; nothing written"));
        co_return Outcome{Outcome::Kind::changedMeanwhile, {}};
    }
    if (report)
        messenger.showErrorSnackBar(failure.errorMsg.value_or(AppTexts::failureSyncAssignments()),
                                    failure.errorDetails);
    co_return Outcome{Outcome::Kind::failed, {}};
}
