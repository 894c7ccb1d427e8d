#include "features/main/pages/uploads/uploads_cubit.h"

#include "app/app_navigator.h"
#include "features/common/ui/generic/utils/file_ext.h"
#include "features/common/utils/text_form.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/main/main_cubit.h"
#include "features/main/usecases/upload_file.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/launcher_service.h"
#include "services/generic/logger.h"

#include <algorithm>

namespace
{

const Logger& uploadsCubitLog()
{
    static const Logger logger(QStringLiteral("UploadsCubit"));
    return logger;
}

// "É" -> "E": decomposed, then the combining marks dropped.
QString initialsWithoutDiacritics(const QString& text)
{
    QString plain;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining &&
            c.category() != QChar::Mark_Enclosing)
            plain.append(c);
    }
    return plain.normalized(QString::NormalizationForm_C);
}

} // namespace

UploadsCubit::UploadsCubit(Services services, QObject* parent)
    : Cubit(UploadsState(processedUploads(services.localStore.getUploads(), services.localStore.getAthletes())),
            parent),
      navigator_(services.navigator), launcher_(services.launcher), localStore_(services.localStore),
      uploadFile_(services.uploadFile), files_(services.files), sheetFactory_(std::move(services.sheet)),
      webAppUrl_(std::move(services.webAppUrl))
{
    // Disconnected by close(), or with this object.
    connect(&localStore_, &LocalStore::uploadsStream, this, &UploadsCubit::uploadsChanged);
}

void UploadsCubit::close()
{
    disconnect(&localStore_, &LocalStore::uploadsStream, this, &UploadsCubit::uploadsChanged);
    CubitBase::close();
}

void UploadsCubit::uploadsChanged(const QList<Upload>& uploads)
{
    const QList<Upload> processed = processedUploads(uploads, localStore_.getAthletes());
    uploadsCubitLog().fine(QStringLiteral("Uploads updated: ") + TextForm::of(processed));
    safeEmit(UploadsState(processed));
}

void UploadsCubit::moreRequested(const Upload& upload)
{
    if (sheetFactory_)
        navigator_.showSheet(sheetFactory_(upload, *this));
}

QCoro::Task<> UploadsCubit::tryAgainRequested(Upload upload)
{
    co_await uploadFile_.call(std::move(upload));
}

void UploadsCubit::cancelUploadRequested(const Upload& upload)
{
    localStore_.saveUpload(upload.withStatus(UploadStatus::cancelled));
}

void UploadsCubit::deleteUploadRequested(const Upload& upload)
{
    localStore_.deleteUpload(upload);
}

QString UploadsCubit::recordingPath(const Upload& upload) const
{
    return files_.appDocumentsFile(upload.asiFileName);
}

QCoro::Task<> UploadsCubit::shareAsiFileRequested(Upload upload)
{
    const QString path = recordingPath(upload);
    const QString name =
        properAsiFileName(upload, localStore_.getAthletes(), fileExtension(path).value_or(QStringLiteral("asi")));
    co_await launcher_.saveFile(path, name);
}

QCoro::Task<> UploadsCubit::viewPerformanceRequested()
{
    co_await launcher_.openExternalUrl(webAppUrl_);
}

QString UploadsCubit::properAsiFileName(const Upload& upload, const QList<Athlete>& athletes, const QString& extension)
{
    const QString date = upload.uploadDateTime.toLocalTime().toString(QStringLiteral("yyMMdd_HH-mm-ss"));
    const auto athlete =
        std::find_if(athletes.begin(), athletes.end(), [&](const Athlete& a) { return a.id == upload.athleteId; });
    if (athlete == athletes.end())
        return date + QLatin1Char('.') + extension;
    const QString initials =
        initialsWithoutDiacritics((athlete->firstName.left(3) + athlete->lastName.left(3)).toUpper());
    return toPlainFileName(initials + QLatin1Char('_') + date + QLatin1Char('.') + extension);
}
