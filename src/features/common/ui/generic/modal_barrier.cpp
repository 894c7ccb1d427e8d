/*
 * A modal layer over its parent. It stays sized to the parent through an event filter and swallows
 * pointer and key input. It dismisses on a clean tap on bare barrier or on Escape, when
 * dismissible. While showing, it keeps keyboard focus among its focus stops. covers decides
 * stacking by comparing child order under the nearest common ancestor, and both the focus guard
 * and the accessibility tree rely on it. Show and hide tell screen readers the tree changed, and
 * hide hands focus back to returnTo_ on the nearest visible ground.
 */
#include "features/common/ui/generic/modal_barrier.h"

#include "features/common/ui/generic/focus_moves.h"
#include "features/common/ui/generic/kit_accessibility.h"

#include <QApplication>
#include <QEvent>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

ModalBarrier::ModalBarrier(QWidget* parent, QColor colour, bool dismissible)
    : QWidget(parent), colour_(colour), dismissible_(dismissible)
{
    Q_ASSERT(parent);
    // Mouse events are not passed on to the parent, so the ground beneath never reacts.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    // The barrier matches the parent's rect now, and raise puts it above every sibling added so
    // far.
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    raise();
    // Any focus that lands on a covered widget, for example by a mouse click or a programmatic
    // setFocus, is pulled back onto the barrier's stops.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (isShowing() && covers(now))
            takeFocus();
    });
}

// Deleting a focused barrier moves the focus while its QWidget part still lives: no notice may
// reach this barrier then.
ModalBarrier::~ModalBarrier()
{
    disconnect(qApp, nullptr, this, nullptr);
}

bool ModalBarrier::covers(const QWidget* widget) const
{
    // Other windows, the barrier itself and its own children are never covered.
    if (!widget || widget->window() != window() || widget == this || isAncestorOf(widget))
        return false;
    // Below the nearest common ancestor, siblings are stacked in the order of its children.
    QList<const QWidget*> mine;
    for (const QWidget* w = this; w; w = w->parentWidget())
        mine << w;
    const QWidget* theirs = nullptr;
    // theirs is the widget-side child of the ancestor just reached. For example, if parent P has
    // children [A, barrier] and the widget lies in A, the walk reaches P with theirs = A and
    // mine[at - 1] = barrier. A's index 0 is below 1, so the widget is covered.
    for (const QWidget* w = widget; w; theirs = w, w = w->parentWidget()) {
        const qsizetype at = mine.indexOf(w);
        if (at < 0)
            continue;
        if (!theirs)
            return true; // an ancestor of the barrier: the ground it lies on
        const QObjectList& order = w->children();
        return order.indexOf(theirs) < order.indexOf(mine[at - 1]);
    }
    return false;
}

bool ModalBarrier::liesOver(const QWidget* widget) const
{
    // Ancestors of the barrier are covered but not lain over, so the ground stays in the
    // accessibility tree.
    return covers(widget) && !widget->isAncestorOf(this);
}

bool ModalBarrier::isCovered(const QWidget* widget)
{
    if (!widget)
        return false;
    const QList<const ModalBarrier*> barriers = showingIn(widget->window());
    return std::any_of(barriers.begin(), barriers.end(),
                       [widget](const ModalBarrier* barrier) { return barrier->covers(widget); });
}

QList<const ModalBarrier*> ModalBarrier::showingIn(const QWidget* window)
{
    QList<const ModalBarrier*> showing;
    // findChildren searches all descendants, so nested barriers count too.
    for (const ModalBarrier* barrier : window->findChildren<const ModalBarrier*>()) {
        if (barrier->isShowing())
            showing << barrier;
    }
    return showing;
}

QList<QWidget*> ModalBarrier::focusStops() const
{
    QList<QWidget*> stops;
    // The walk goes once around the focus chain from the barrier and keeps its visible, enabled,
    // Tab-focusable descendants in chain order.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            stops << w;
    }
    if (stops.isEmpty())
        stops << const_cast<ModalBarrier*>(this);
    return stops;
}

void ModalBarrier::takeFocus()
{
    focusStops().first()->setFocus(Qt::OtherFocusReason);
}

bool ModalBarrier::focusNextPrevChild(bool next)
{
    // Qt also asks here for a new focus when the barrier is being hidden: then it may leave.
    if (!isShowing())
        return QWidget::focusNextPrevChild(next);
    const QList<QWidget*> stops = focusStops();
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    // Tab wraps around. With 3 stops, next from index 2 goes to 0, and previous from 0 goes to (0
    // + 2) % 3 = 2. When focus is not on a stop, next goes to the first stop and previous to the
    // last.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalBarrier::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    KitAccessibility::coverChanged(this);
    QWidget* focus = window()->focusWidget();
    // Focus that sits on an uncovered widget is left alone, for example a widget placed above this
    // barrier.
    if (!focus || covers(focus)) {
        returnTo_ = focus;
        takeFocus();
    }
}

void ModalBarrier::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous()) // the window was minimised: it comes back as it was
        return;
    KitAccessibility::coverChanged(this);
    // Before the toolkit passes the focus on by Tab order: back to whoever had it, on the ground
    // this barrier lay on.
    QWidget* focus = window()->focusWidget();
    // Focus that is not on the barrier or inside it is left where it is.
    if (!focus || (focus != this && !isAncestorOf(focus)))
        return;
    QWidget* ground = parentWidget();
    // The walk climbs past hidden ancestors to the nearest visible one, stopping at the window.
    while (ground && !ground->isVisible() && !ground->isWindow())
        ground = ground->parentWidget();
    // If there is no ground to return to, or giveBack reports failure, the focus is cleared so it
    // does not stay inside the hidden barrier.
    if (!ground || !FocusMoves::giveBack(returnTo_, ground))
        focus->clearFocus();
}

bool ModalBarrier::eventFilter(QObject* watched, QEvent* event)
{
    // This keeps the whole-parent geometry after the parent resizes.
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
    // Only a press on bare barrier, outside every child, can start a dismiss.
    pressedOnBarrier_ = childAt(event->position().toPoint()) == nullptr;
    event->accept();
}

void ModalBarrier::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Both press and release must hit bare barrier. A press inside a dialog dragged out onto the
    // barrier does not dismiss.
    const bool onBarrier = pressedOnBarrier_ && childAt(event->position().toPoint()) == nullptr;
    pressedOnBarrier_ = false;
    if (dismissible_ && onBarrier)
        emit dismissRequested();
}

// Double clicks are swallowed too, so they never reach the ground.
void ModalBarrier::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void ModalBarrier::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void ModalBarrier::keyPressEvent(QKeyEvent* event)
{
    // Every key is accepted, dismissible or not, so no key press reaches the ground.
    if (dismissible_ && event->key() == Qt::Key_Escape)
        emit dismissRequested();
    event->accept();
}
