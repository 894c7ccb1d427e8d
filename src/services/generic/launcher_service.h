#pragma once

#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>
#include <optional>

class FileDialogs;
class UrlOpener;

// Opens web pages in the browser and saves copies of files where the user chooses.
// UI thread; the copy itself runs on a worker thread of its own pool. Owned by the registry.
class LauncherService final
{
public:
    LauncherService(std::shared_ptr<UrlOpener> opener, std::shared_ptr<FileDialogs> dialogs);
    ~LauncherService();

    // Opens http and https addresses only; false (nothing opened) for anything else or when
    // the system declines.
    QCoro::Task<bool> openExternalUrl(QString url);
    // Checks that the file can be read, asks where to save it, suggesting `fileName` or else the
    // file's own name, and copies it there on a worker, replacing any file and flushed to disk;
    // the window keeps drawing meanwhile. A cancelled dialog writes nothing. Returns the error
    // (also logged) when the file cannot be read or the copy not written; a failed or stopped
    // copy leaves nothing at the chosen place. Once the app quits, a running copy stops.
    QCoro::Task<std::optional<QString>> saveFile(QString filePath, std::optional<QString> fileName = std::nullopt);

    static bool isWebAddress(const QUrl& url);

private:
    QCoro::Task<std::optional<QString>> copyOnWorker(QString source, QString target);

    std::shared_ptr<UrlOpener> opener_;
    std::shared_ptr<FileDialogs> dialogs_;
    std::atomic<bool> quitting_ = false;
    QThreadPool copier_;
};
