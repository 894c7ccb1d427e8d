#pragma once

#include "features/common/ui/generic/generic_dialog_body.h"

// A message with one button that closes it.
class GenericInfoDialog final : public GenericDialogBody
{
    Q_OBJECT
public:
    GenericInfoDialog(const QString& message, const QString& okLabel, QWidget* parent = nullptr);
};
