#pragma once

#include "services/generic/file_dialogs.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// One way picking a file comes to nothing: the answer FakeFileDialogs gives and the messages the
// user then sees, as ScreenServices::messages() lists them.
struct PickerFailure {
    const char* name;
    std::function<std::optional<FileDialogs::ChosenFile>()> answer;
    QStringList messages;
};

// The user cancels, the dialog fails, or the chosen file cannot be read (`missingFile` must not exist).
inline QList<PickerFailure> pickerFailures(const QString& missingFile)
{
    const QStringList unexpected{QStringLiteral("error: Something unexpected happened. Please try again.")};
    return {
        {"cancelled dialog", [] { return std::nullopt; }, {}},
        {"failing dialog", []() -> std::optional<FileDialogs::ChosenFile> { throw std::runtime_error("no portal"); },
         unexpected},
        {"unreadable file",
         [missingFile] {
             return FileDialogs::ChosenFile{missingFile, 10};
         },
         unexpected},
    };
}
