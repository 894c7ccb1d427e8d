#include "features/main/usecases/import_assignments.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "features/common/utils/csv_codec.h"
#include "features/common/utils/overloaded.h"
#include "features/main/data/local/local_store.h"
#include "features/main/usecases/assignment_merge.h"
#include "features/main/usecases/sync_assignments.h"
#include "services/generic/logger.h"
#include "services/generic/picker_service.h"

#include <QFile>
#include <QStringDecoder>

namespace
{

const Logger logger(QStringLiteral("ImportAssignments"));

} // namespace

QCoro::Task<> ImportAssignments::call(bool overwriteInCaseOfConflict)
{
    AppMessenger& messenger = messenger_; // registry services outlive every call
    const PickResult result = co_await picker_.pick(PickerFileType::csv);
    std::visit(Overloaded{
                   [&](const PickResults::Success& success) { importFile(success.file, overwriteInCaseOfConflict); },
                   [&](const PickResults::Failure& failure) {
                       messenger.showErrorSnackBar(AppTexts::genericErrorMsg(), failure.errorDetails);
                   },
                   [](const PickResults::Cancelled&) {},
                   [](const PickResults::TooLargeFile&) {},
                   [](const PickResults::GalleryPermissionDeniedFailure&) {},
                   [](const PickResults::CameraPermissionDeniedFailure&) {},
               },
               result);
}

void ImportAssignments::importFile(const QString& path, bool overwriteInCaseOfConflict)
{
    try {
        const std::optional<User> user = localStore_.getUser();
        if (!user)
            throw std::runtime_error("No user is signed in");
        const QList<Assignment> imported = readFile(path, user->id);
        syncAssignments_.changeLocally(
            AssignmentMerge::importIntoLocal(imported, localStore_.getAssignments(), overwriteInCaseOfConflict));
    } catch (const std::runtime_error& error) {
        logger.warning(QStringLiteral("Import of assignments failed: ") + QString::fromUtf8(error.what()));
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), QString::fromUtf8(error.what()));
    }
}

QList<Assignment> ImportAssignments::readFile(const QString& path, const QString& userId)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read the file: " + file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(("Cannot read the file: " + file.errorString()).toStdString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw std::runtime_error("The file is not UTF-8 text");

    const QList<QStringList> rows = CsvCodec::parse(text);
    QList<Assignment> assignments;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        if (row.size() < 2)
            throw std::runtime_error(QStringLiteral("Row %1 has fewer than two cells").arg(i + 1).toStdString());
        Assignment assignment{row[0].trimmed(), row[1].trimmed(), std::nullopt};
        if (!AssignmentMerge::fitsStoreKey(userId, assignment.sensorName))
            throw std::runtime_error(QStringLiteral("The sensor name in row %1 is too long").arg(i + 1).toStdString());
        assignments.append(std::move(assignment));
    }
    return assignments;
}
