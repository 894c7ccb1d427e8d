#include "services/generic/launcher_service.h"

#include "services/generic/file_dialogs.h"
#include "services/generic/qt_file_dialogs.h"
#include "services/generic/url_opener.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <stdexcept>

LauncherService::LauncherService(std::shared_ptr<UrlOpener> opener, std::shared_ptr<FileDialogs> dialogs)
    : opener_(std::move(opener)), dialogs_(std::move(dialogs))
{
}

LauncherService::LauncherService()
    : LauncherService(std::make_shared<DesktopUrlOpener>(), std::make_shared<QtFileDialogs>())
{
}

LauncherService::~LauncherService() = default;

bool LauncherService::isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

QCoro::Task<bool> LauncherService::openExternalUrl(QString url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(parsed))
        co_return false;
    co_return opener_->open(parsed);
}

QCoro::Task<> LauncherService::saveFile(QString filePath, std::optional<QString> fileName)
{
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read " + filePath.toStdString() + ": " + source.errorString().toStdString());
    const QByteArray bytes = source.readAll();
    source.close();

    const QString suggested = fileName.value_or(QFileInfo(filePath).fileName());
    const std::optional<QString> target = co_await dialogs_->saveFileName(suggested);
    if (!target)
        co_return;
    QSaveFile out(*target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw std::runtime_error("Cannot write " + target->toStdString() + ": " + out.errorString().toStdString());
}
