#include "features/common/ui/generic/vertical_scroll.h"

#include <QScrollArea>

QScrollArea* VerticalScroll::wrap(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    const bool filled = content->autoFillBackground();
    area->setWidget(content);
    content->setAutoFillBackground(filled); // the scroll area would paint it over
    area->viewport()->setAutoFillBackground(false);
    return area;
}
