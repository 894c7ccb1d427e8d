#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The system's file dialogs, behind an interface so tests can answer them. Each returns no
// value when the user cancels. UI thread.
class FileDialogs
{
public:
    enum class OpenFilter { images, videos, extension };
    struct ChosenFile {
        QString path;
        qint64 sizeInBytes = 0;
        bool operator==(const ChosenFile&) const = default;
    };

    virtual ~FileDialogs() = default;
    // One file to open; `extension` (without the dot) applies to OpenFilter::extension.
    virtual QCoro::Task<std::optional<ChosenFile>> openFile(OpenFilter filter, QString extension) = 0;
    // Where to save, for files of any type, suggesting `suggestedName`.
    virtual QCoro::Task<std::optional<QString>> saveFileName(QString suggestedName) = 0;
};
