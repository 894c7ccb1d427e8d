#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class FileDialogs;
class UrlOpener;

// Opens web pages in the browser and saves copies of files where the user chooses.
// UI thread; owned by the registry.
class LauncherService final {
public:
    LauncherService(std::shared_ptr<UrlOpener> opener, std::shared_ptr<FileDialogs> dialogs);
    // The desktop's browser and Qt's file dialogs.
    LauncherService();
    ~LauncherService();

    // Opens http and https addresses only; false (nothing opened) for anything else or when
    // the system declines.
    QCoro::Task<bool> openExternalUrl(QString url);
    // Reads the file (throws std::runtime_error when it cannot), asks where to save it, suggesting
    // `fileName` or else the file's own name, and writes the copy there, replacing any file and
    // flushed to disk. A cancelled dialog writes nothing.
    QCoro::Task<> saveFile(QString filePath, std::optional<QString> fileName = std::nullopt);

    static bool isWebAddress(const QUrl& url);

private:
    std::shared_ptr<UrlOpener> opener_;
    std::shared_ptr<FileDialogs> dialogs_;
};
