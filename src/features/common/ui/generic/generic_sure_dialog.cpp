/*
 * Builds the yes/no question on the shared dialog body: a "no" action with no callback, then a
 * "yes" action carrying the confirm callback, each named for lookup.
 */
#include "features/common/ui/generic/generic_sure_dialog.h"

#include <QPushButton>

GenericSureDialog::GenericSureDialog(const QString& message, const QString& noLabel, const QString& yesLabel,
                                     std::function<void()> onConfirm, QWidget* parent)
    : GenericDialogBody(message, parent)
{
    addAction(noLabel, nullptr)->setObjectName(QStringLiteral("no"));
    addAction(yesLabel, std::move(onConfirm))->setObjectName(QStringLiteral("yes"));
}
