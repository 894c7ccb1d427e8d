#pragma once

#include "services/generic/file_dialogs.h"

// File dialogs of Qt Widgets, window-modal over the active window and awaited without a nested
// event loop.
class QtFileDialogs final : public FileDialogs
{
public:
    QCoro::Task<std::optional<ChosenFile>> openFile(OpenFilter filter, QString extension) override;
    QCoro::Task<std::optional<QString>> saveFileName(QString suggestedName) override;
};
