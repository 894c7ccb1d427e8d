#include "features/main/pages/uploads/uploads_cubit.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "features/common/ui/generic/utils/file_ext.h"
#include "features/common/utils/text_form.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/main/main_cubit.h"
#include "features/main/usecases/upload_file.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/launcher_service.h"
#include "services/generic/logger.h"
#include "start/build_settings.h"
#include "start/service_registry.h"

#include <QPointer>
#include <QUrl>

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

UploadsCubit::UploadsCubit(ServiceRegistry& registry, QObject* parent)
    : Cubit(UploadsState(
                processedUploads(registry.get<LocalStore>().getUploads(), registry.get<LocalStore>().getAthletes())),
            parent),
      navigator_(registry.get<AppNavigator>()), messenger_(registry.get<AppMessenger>()), launcher_(registry.get<LauncherService>()),
      localStore_(registry.get<LocalStore>()), uploadFile_(registry.get<UploadFile>()),
      files_(registry.get<FileStorageService>())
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
        navigator_.showSheet(sheetFactory_(upload));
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
    QPointer self(this);
    const std::optional<QString> failure = co_await launcher_.saveFile(path, name);
    if (self && failure)
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), *failure);
}

QCoro::Task<> UploadsCubit::viewPerformanceRequested()
{
    // The web application lives at the root of the REST service's host.
    const QUrl webApp = QUrl(BuildSettings::apiBaseUrl()).resolved(QUrl(QStringLiteral("/")));
    co_await launcher_.openExternalUrl(webApp.toString());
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
