#pragma once

#include "features/common/ui/generic/generic_dialog_body.h"

#include <optional>

// A dialog of the main page on the pages' background, as wide as the smaller of 80 % of the
// window and 300 (scaled): an optional centred semibold title above the message, then its
// buttons, each of which closes the dialog before its action runs.
class NoticeDialog : public GenericDialogBody
{
    Q_OBJECT
public:
    NoticeDialog(const std::optional<QString>& title, const QString& message, QWidget* parent = nullptr);

    QSize sizeHint() const override;
};
