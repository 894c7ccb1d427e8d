/*
 * Stacks an optional app bar over an optional body in a margin-free, gap-free column painted with
 * the page background.
 */
#include "features/common/ui/semi_custom/plain_scaffold.h"

#include "features/common/ui/semi_custom/plain_app_bar.h"

#include <QVBoxLayout>

PlainScaffold::PlainScaffold(PlainAppBar* appBar, QWidget* body, QColor background, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scaffold"));
    // A plain widget paints a style-sheet background only with this attribute, and the id selector
    // keeps the colour off its children.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#scaffold { background: %1; }").arg(background.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (appBar)
        column->addWidget(appBar);
    // Stretch 1 gives the body all the height left under the bar.
    if (body)
        column->addWidget(body, 1);
}
