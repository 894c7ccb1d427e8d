/*
 * Lets the user pick a CSV file, reads it into assignments for the signed-in user, merges them
 * with the stored list and hands the result to SyncAssignments as one local change, then waits for
 * the store to flush. A picker failure shows the generic message with its details; a cancel and
 * the other picker outcomes do nothing. A runtime_error while reading or merging is logged and
 * shown, and then nothing is flushed.
 */
#include "features/main/usecases/import_assignments.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "app/environment_failure.h"
#include "features/common/utils/overloaded.h"
#include "features/main/data/local/local_store.h"
#include "features/main/usecases/assignment_merge.h"
#include "features/main/usecases/assignments_csv.h"
#include "features/main/usecases/sync_assignments.h"
#include "services/generic/logger.h"
#include "services/generic/picker_service.h"

#include <QFile>

namespace
{

const Logger logger(QStringLiteral("ImportAssignments"));

} // namespace

QCoro::Task<> ImportAssignments::call(bool overwriteInCaseOfConflict)
{
    AppMessenger& messenger = messenger_; // registry services outlive every call
    const PickResult result = co_await picker_.pick(PickerFileType::csv);
    bool imported = false;
    std::visit(Overloaded{
                   [&](const PickResults::Success& success) {
                       // `imported` stays false for every outcome except a finished import, so the
                       // flush below is skipped after a cancel and after a failure that was
                       // already shown.
                       imported = importFile(success.file, overwriteInCaseOfConflict);
                   },
                   [&](const PickResults::Failure& failure) {
                       messenger.showErrorSnackBar(AppTexts::genericErrorMsg(), failure.errorDetails);
                   },
                   [](const PickResults::Cancelled&) {},
                   [](const PickResults::TooLargeFile&) {},
                   [](const PickResults::GalleryPermissionDeniedFailure&) {},
                   [](const PickResults::CameraPermissionDeniedFailure&) {},
               },
               result);
    // The import is done, and the list shows it, once it is on disk.
    if (imported)
        co_await EnvironmentFailure::awaitShowingIfFailed(
            messenger, logger, QStringLiteral("Failed to store the imported assignments"), localStore_.flushed());
}

bool ImportAssignments::importFile(const QString& path, bool overwriteInCaseOfConflict)
{
    try {
        const std::optional<User> user = localStore_.getUser();
        if (!user)
            throw std::runtime_error("No user is signed in");
        const QList<Assignment> imported = readFile(path, user->id);
        // The merged list goes through SyncAssignments rather than straight to the store, so the
        // change is recorded as pending and a cloud push is requested along with the local save.
        syncAssignments_.changeLocally(
            AssignmentMerge::importIntoLocal(imported, localStore_.getAssignments(), overwriteInCaseOfConflict));
        return true;
    } catch (const std::runtime_error& error) {
        logger.warning(QStringLiteral("Import of assignments failed: ") + QString::fromUtf8(error.what()));
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), QString::fromUtf8(error.what()));
        return false;
    }
}

QList<Assignment> ImportAssignments::readFile(const QString& path, const QString& userId)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read the file: " + file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    // readAll alone would hand back whatever was read before an error; checking error() turns a
    // read that fails partway into an exception instead of a truncated import.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(("Cannot read the file: " + file.errorString()).toStdString());
    return AssignmentsCsv::read(bytes, userId);
}
