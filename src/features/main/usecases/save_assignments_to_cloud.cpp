/*
 * Sends one assignment list to FirebaseStore as a conditional write and turns the result into an
 * Outcome. A success carries the document's new update time. A write refused because the document
 * changed since it was read is logged and returned without any message. Any other failure is shown
 * only when `report` is set, and it carries whether it went unanswered.
 */
#include "features/main/usecases/save_assignments_to_cloud.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "features/main/data/remote/firebase_store.h"
#include "services/generic/logger.h"

QCoro::Task<SaveAssignmentsToCloud::Outcome> SaveAssignmentsToCloud::call(User user, QList<Assignment> assignments,
                                                                          QString readUpdateTime,
                                                                          FirebaseStore::WriteMark mark, bool report)
{
    const Logger log(QStringLiteral("SaveAssignmentsToCloud"));
    log.fine(QStringLiteral("Save assignments to cloud"));
    // Both collaborators live as long as the registry.
    AppMessenger& messenger = messenger_;
    // Named before they are awaited: the compiler destroys temporaries of an awaited call twice.
    std::optional<QString> expectedUpdateTime = std::move(readUpdateTime);
    std::optional<FirebaseStore::WriteMark> writeMark = std::move(mark);
    QCoro::Task<FirebaseStoreResult> saving = firebaseStore_.saveAssignments(
        std::move(assignments), user.emailAddress, user.id, std::move(expectedUpdateTime), std::move(writeMark));
    const FirebaseStoreResult result = co_await std::move(saving);
    // A success never shows a message, whatever `report` says.
    if (const auto* success = std::get_if<FirebaseStoreSuccess>(&result))
        co_return Outcome{Outcome::Kind::written, success->updateTime};
    const auto& failure = std::get<FirebaseStoreFailure>(result);
    if (failure.changedMeanwhile) {
        log.info(QStringLiteral("The cloud assignments changed since they were read; nothing written"));
        co_return Outcome{Outcome::Kind::changedMeanwhile, {}};
    }
    // When the store gave no message, the generic sync-failure text is shown with the store's
    // details.
    if (report)
        messenger.showErrorSnackBar(failure.errorMsg.value_or(AppTexts::failureSyncAssignments()),
                                    failure.errorDetails);
    co_return Outcome{Outcome::Kind::failed, {}, failure.unanswered};
}
