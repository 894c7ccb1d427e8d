#include "features/common/ui/generic/modal_barrier.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

ModalBarrier::ModalBarrier(QWidget* parent, QColor colour, bool dismissible)
    : QWidget(parent), colour_(colour), dismissible_(dismissible)
{
    Q_ASSERT(parent);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    raise();
}

bool ModalBarrier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ModalBarrier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), colour_);
}

void ModalBarrier::mousePressEvent(QMouseEvent* event)
{
    pressedOnBarrier_ = childAt(event->position().toPoint()) == nullptr;
    event->accept();
}

void ModalBarrier::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool onBarrier = pressedOnBarrier_ && childAt(event->position().toPoint()) == nullptr;
    pressedOnBarrier_ = false;
    if (dismissible_ && onBarrier)
        emit dismissRequested();
}

void ModalBarrier::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void ModalBarrier::wheelEvent(QWheelEvent* event) { event->accept(); }

void ModalBarrier::keyPressEvent(QKeyEvent* event)
{
    if (dismissible_ && event->key() == Qt::Key_Escape)
        emit dismissRequested();
    event->accept();
}
