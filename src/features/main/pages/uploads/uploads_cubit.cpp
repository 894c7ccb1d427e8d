/*
 * Keeps the uploads tab's state in step with the local store and runs the requests of the tab and
 * its sheet. The first state is built from the store's uploads and athletes through
 * processedUploads, and each later uploadsStream emit rebuilds it. Each request first looks up the
 * upload as stored now through storedIn and drops the request when the stored status no longer
 * fits. Store writes go through durably, and their failures reach the user through
 * EnvironmentFailure. Sharing resolves the recording path, which must be a checked plain name, and
 * proposes the name that properAsiFileName builds.
 */
#include "features/main/pages/uploads/uploads_cubit.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "app/environment_failure.h"
#include "features/common/utils/file_ext.h"
#include "features/common/utils/text_form.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/main/main_cubit.h"
#include "features/main/usecases/upload_file.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/launcher_service.h"
#include "services/generic/logger.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace
{

const Logger& uploadsCubitLog()
{
    // A function-local static, built on first use and then shared by every call.
    static const Logger logger(QStringLiteral("UploadsCubit"));
    return logger;
}

// "É" -> "E": decomposed, then the combining marks dropped.
QString initialsWithoutDiacritics(const QString& text)
{
    QString plain;
    // NFD splits each accented letter into its base letter plus combining marks, and the marks are
    // skipped here.
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining &&
            c.category() != QChar::Mark_Enclosing)
            plain.append(c);
    }
    // The remainder is recomposed, so a letter with no decomposition, such as "Ø", passes through
    // unchanged.
    return plain.normalized(QString::NormalizationForm_C);
}

} // namespace

// The first state is computed at once from the store, so the page has uploads to show before any
// stream update arrives.
UploadsCubit::UploadsCubit(Services services, QObject* parent)
    : Cubit(UploadsState(processedUploads(services.localStore.getUploads(), services.localStore.getAthletes())),
            parent),
      navigator_(services.navigator), messenger_(services.messenger), launcher_(services.launcher),
      localStore_(services.localStore), uploadFile_(services.uploadFile), files_(services.files),
      sheetFactory_(std::move(services.sheet)), webAppUrl_(std::move(services.webAppUrl))
{
    // Disconnected by close(), or with this object.
    connect(&localStore_, &LocalStore::uploadsStream, this, &UploadsCubit::uploadsChanged);
}

void UploadsCubit::close()
{
    // The stream is disconnected before closing, so a store emit that arrives later never reaches
    // uploadsChanged on a closed cubit.
    disconnect(&localStore_, &LocalStore::uploadsStream, this, &UploadsCubit::uploadsChanged);
    CubitBase::close();
}

void UploadsCubit::uploadsChanged(const QList<Upload>& uploads)
{
    // The athletes are read fresh on each update because the stream carries only the uploads.
    const QList<Upload> processed = processedUploads(uploads, localStore_.getAthletes());
    uploadsCubitLog().fine(QStringLiteral("Uploads updated: ") + TextForm::of(processed));
    safeEmit(UploadsState(processed));
}

void UploadsCubit::moreRequested(const Upload& upload)
{
    // Without a factory the request does nothing.
    if (sheetFactory_)
        navigator_.showSheet(sheetFactory_(upload, *this));
}

QCoro::Task<> UploadsCubit::tryAgainRequested(Upload upload)
{
    // Never sends a recording again once it is uploaded (or while it is being sent).
    if (std::optional<Upload> stored = storedIn(upload, {UploadStatus::error, UploadStatus::cancelled}))
        co_await uploadFile_.call(std::move(*stored));
}

void UploadsCubit::cancelUploadRequested(const Upload& upload)
{
    // An upload that has finished meanwhile keeps its outcome.
    const std::optional<Upload> stored = storedIn(upload, {UploadStatus::inProgress, UploadStatus::error});
    if (!stored)
        return;
    // The lambda captures the store by reference and its own copy of the cancelled upload, but not
    // this.
    LocalStore& store = localStore_;
    EnvironmentFailure::startShowingIfFailed(
        messenger_, uploadsCubitLog(), QStringLiteral("Failed to cancel the upload"),
        store.durably(
            [&store, cancelled = stored->withStatus(UploadStatus::cancelled)] { store.saveUpload(cancelled); }));
}

void UploadsCubit::deleteUploadRequested(const Upload& upload)
{
    const std::optional<Upload> stored = storedIn(upload, {UploadStatus::cancelled});
    if (!stored)
        return;
    LocalStore& store = localStore_;
    EnvironmentFailure::startShowingIfFailed(
        messenger_, uploadsCubitLog(), QStringLiteral("Failed to delete the upload"),
        store.durably([&store, forgotten = *stored] { store.deleteUpload(forgotten); }));
}

// A linear scan where the first upload with the same id decides: if its status is not listed, the
// result is nullopt without looking further.
std::optional<Upload> UploadsCubit::storedIn(const Upload& upload, std::initializer_list<UploadStatus> statuses) const
{
    for (const Upload& stored : localStore_.getUploads()) {
        if (stored.id == upload.id)
            return std::find(statuses.begin(), statuses.end(), stored.status) != statuses.end()
                       ? std::optional<Upload>(stored)
                       : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> UploadsCubit::recordingPath(const Upload& upload) const
{
    // A damaged stored name never leads outside the documents directory.
    if (!FileStorageService::isPlainFileName(upload.asiFileName))
        return std::nullopt;
    return files_.appDocumentsFile(upload.asiFileName);
}

QCoro::Task<> UploadsCubit::shareAsiFileRequested(Upload upload)
{
    const std::optional<QString> path = recordingPath(upload);
    // A name that is not plain is reported as a failure instead of being ignored, so the tap does
    // not go unanswered.
    if (!path) {
        EnvironmentFailure::show(messenger_, uploadsCubitLog(),
                                 QStringLiteral("Failed to save a copy of the recording"),
                                 std::runtime_error("The stored file name " + upload.asiFileName.toStdString() +
                                                    " is not a plain file name"));
        co_return;
    }
    const QString name =
        properAsiFileName(upload, localStore_.getAthletes(), fileExtension(*path).value_or(QStringLiteral("asi")));
    // The save dialog may outlive the cubit, so after the co_await the members are touched only
    // while self is still alive.
    QPointer self(this);
    const std::optional<QString> failure = co_await launcher_.saveFile(*path, name);
    if (self && failure)
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), *failure);
}

QCoro::Task<> UploadsCubit::viewPerformanceRequested()
{
    co_await launcher_.openExternalUrl(webAppUrl_);
}

QString UploadsCubit::properAsiFileName(const Upload& upload, const QList<Athlete>& athletes, const QString& extension)
{
    // For example, an upload at 14:07:09 on 5 March 2024 local time gives "240305_14-07-09".
    const QString date = upload.uploadDateTime.toLocalTime().toString(QStringLiteral("yyMMdd_HH-mm-ss"));
    const auto athlete =
        std::find_if(athletes.begin(), athletes.end(), [&](const Athlete& a) { return a.id == upload.athleteId; });
    // With an unknown athlete the name is only the date and extension, and it does not pass
    // through toPlainFileName.
    if (athlete == athletes.end())
        return date + QLatin1Char('.') + extension;
    const QString initials =
        initialsWithoutDiacritics((athlete->firstName.left(3) + athlete->lastName.left(3)).toUpper());
    return toPlainFileName(initials + QLatin1Char('_') + date + QLatin1Char('.') + extension);
}
