#include "features/common/ui/generic/focus_in_sight.h"

#include "app/app_theme_data.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace
{

// Room kept between the control and the edge of the view it is scrolled into.
constexpr double margin = 8;

// Scrolls `bar` as little as shows [start, start + length) in a view `view` long; a longer span
// shows from its start.
void bringIntoView(QScrollBar* bar, int start, int length, int view)
{
    if (start < bar->value())
        bar->setValue(start);
    else if (start + length > bar->value() + view)
        bar->setValue(std::min(start, start + length - view));
}

// The scroll area that shows `widget` as its content, or null.
QScrollArea* viewOf(const QWidget* widget)
{
    const QWidget* viewport = widget->parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport && area->widget() == widget ? area : nullptr;
}

// The scroll area whose content holds `widget`, directly or deeper, or null.
QScrollArea* areaAround(const QWidget* widget)
{
    for (const QWidget* child = widget; child && !child->isWindow(); child = child->parentWidget()) {
        if (QScrollArea* area = viewOf(child))
            return area;
    }
    return nullptr;
}

} // namespace

void FocusInSight::attach(QWidget& window)
{
    if (!window.findChild<FocusInSight*>(QString(), Qt::FindDirectChildrenOnly))
        new FocusInSight(window);
}

FocusInSight::FocusInSight(QWidget& window) : QObject(&window), window_(window)
{
    qApp->installEventFilter(this);
}

bool FocusInSight::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn && widget->window() == &window_ && !widget->isWindow()) {
        focus_ = widget;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A click keeps the view still; a window that only became active again keeps its view.
        if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason)
            reveal();
    } else if (focus_ && shifts(widget, event)) {
        revealLater();
    }
    return false;
}

// Whether `event` may have moved the focused control within the views around it: the control or
// one of its ancestors moved, changed its size or showed. A scroll area moving its content is the
// view scrolling, which is left as it is.
bool FocusInSight::shifts(const QWidget* widget, const QEvent* event) const
{
    switch (event->type()) {
    case QEvent::Move:
        if (viewOf(widget))
            return false;
        break;
    case QEvent::Resize:
    case QEvent::Show:
        break;
    default:
        return false;
    }
    return widget == focus_ || widget->isAncestorOf(focus_);
}

// After the layouts that run on this turn of the event loop, once however often it is asked for.
void FocusInSight::revealLater()
{
    if (revealPending_)
        return;
    revealPending_ = true;
    QMetaObject::invokeMethod(this, &FocusInSight::reveal, Qt::QueuedConnection);
}

void FocusInSight::reveal()
{
    revealPending_ = false;
    QWidget* focus = focus_;
    if (!focus || !focus->isVisible())
        return;
    const int room = AppThemeExt::scaled(focus, margin);
    // From the innermost view out, in the control's own coordinates: each view shows the part of
    // the control that the views inside it show.
    QRect wanted = focus->rect();
    for (QScrollArea* area = areaAround(focus); area && !wanted.isEmpty(); area = areaAround(area)) {
        const QRect inContent =
            QRect(focus->mapTo(area->widget(), wanted.topLeft()), wanted.size()).adjusted(-room, -room, room, room);
        bringIntoView(area->verticalScrollBar(), inContent.top(), inContent.height(), area->viewport()->height());
        bringIntoView(area->horizontalScrollBar(), inContent.left(), inContent.width(), area->viewport()->width());
        wanted &= QRect(focus->mapFrom(area->viewport(), QPoint()), area->viewport()->size());
    }
}
