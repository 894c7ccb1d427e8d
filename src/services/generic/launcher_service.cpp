/*
 * Opens web addresses through the URL opener and saves copies of files. saveFile checks that the
 * file is readable, asks the save dialog for a target, then copyOnWorker runs the copy on the
 * private two-thread pool and turns the outcome into an optional error text. quitting_ is shared
 * with the worker and is set on aboutToQuit or in the destructor, which then waits for the pool.
 */
#include "services/generic/launcher_service.h"

#include "services/generic/file_dialogs.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/logger.h"
#include "services/generic/url_opener.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace
{

const Logger& launcherLog()
{
    static const Logger logger(QStringLiteral("LauncherService"));
    return logger;
}

// Logs and returns the same text, so each error path can co_return failed(...) in one step.
std::optional<QString> failed(const QString& error)
{
    launcherLog().warning(QStringLiteral("Saving a copy failed: ") + error);
    return error;
}

} // namespace

LauncherService::LauncherService(std::shared_ptr<UrlOpener> opener, std::shared_ptr<FileDialogs> dialogs)
    : opener_(std::move(opener)), dialogs_(std::move(dialogs))
{
    copier_.setMaxThreadCount(2);
    // Without an application instance no connection is made and only the destructor raises the
    // flag; copier_ as context ends the connection with the pool.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &copier_, [this] { quitting_ = true; });
}

LauncherService::~LauncherService()
{
    // Raising the flag before waitForDone lets a copy that reads it stop instead of holding up
    // destruction.
    quitting_ = true;
    copier_.waitForDone();
}

bool LauncherService::isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QCoro::Task<bool> LauncherService::openExternalUrl(QString url)
{
    // StrictMode leaves malformed input invalid rather than corrected, so isWebAddress rejects it;
    // surrounding spaces are trimmed first.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(parsed))
        co_return false;
    co_return opener_->open(parsed);
}

QCoro::Task<std::optional<QString>> LauncherService::saveFile(QString filePath, std::optional<QString> fileName)
{
    // An unreadable file fails before the dialog opens.
    if (QFile source(filePath); !source.open(QIODevice::ReadOnly))
        co_return failed(QStringLiteral("Cannot read ") + filePath + QStringLiteral(": ") + source.errorString());

    const QString suggested = fileName.value_or(QFileInfo(filePath).fileName());
    const std::optional<QString> target = co_await dialogs_->saveFileName(suggested);
    if (!target)
        co_return std::nullopt;
    co_return co_await copyOnWorker(filePath, *target);
}

QCoro::Task<std::optional<QString>> LauncherService::copyOnWorker(QString source, QString target)
{
    // Plain values in, the error text (empty when copied) out. The future is named: the compiler
    // destroys a lambda's captures twice when it is a temporary of the awaited expression.
    QFuture<QString> copying = QtConcurrent::run(&copier_, [source, target, quitting = &quitting_] {
        try {
            // The flag is handed over by address; it stays alive because the destructor waits for
            // the pool before the member goes away.
            FileStorageService::copyFile(source, target, quitting);
            return QString();
        } catch (const std::exception& e) {
            return QString::fromStdString(e.what());
        } catch (...) {
            return QStringLiteral("Cannot write ") + target + QStringLiteral(": unknown error");
        }
    });
    const QString error = co_await copying;
    // An empty text means the copy succeeded, so the caller gets no value.
    if (error.isEmpty())
        co_return std::nullopt;
    co_return failed(error);
}
