#pragma once

#include "features/common/ui/generic/generic_dialog_body.h"

// A yes/no question: "no" only closes, "yes" closes and then runs the confirm action.
class GenericSureDialog final : public GenericDialogBody
{
    Q_OBJECT
public:
    GenericSureDialog(const QString& message, const QString& noLabel, const QString& yesLabel,
                      std::function<void()> onConfirm, QWidget* parent = nullptr);
};
