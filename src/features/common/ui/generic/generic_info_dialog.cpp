/*
 * Reuses the dialog body with one action-less button named "ok", which only closes it.
 */
#include "features/common/ui/generic/generic_info_dialog.h"

#include <QPushButton>

GenericInfoDialog::GenericInfoDialog(const QString& message, const QString& okLabel, QWidget* parent)
    : GenericDialogBody(message, parent)
{
    addAction(okLabel, nullptr)->setObjectName(QStringLiteral("ok"));
}
