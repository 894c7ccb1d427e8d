/*
 * Makes any child tappable. A left press paints the ink, and a release inside the area calls
 * press. Space, Return and Enter also call press, and so does the accessibility action. Each path
 * runs through press, which copies the action before calling it. Whether an action is set drives
 * the cursor, focus policy, press handling and disabled state together. Tooltips of parts of the
 * child are shown from this widget.
 */
#include "features/common/ui/generic/material_ink_well.h"

#include "app/app_theme_data.h"
#include "features/common/ui/generic/focus_ring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

MaterialInkWell::MaterialInkWell(QWidget* child, std::function<void()> action, double borderRadius, QMargins padding,
                                 QWidget* parent)
    : QWidget(parent), action_(std::move(action)), radius_(borderRadius)
{
    auto* layout = new QVBoxLayout(this);
    // Each margin is the larger of padding and focus ring width. For example, padding 4 with a
    // ring of 2 stays 4, and padding 0 becomes 2.
    const int ring = FocusRing::width(parent);
    layout->setContentsMargins(std::max(padding.left(), ring), std::max(padding.top(), ring),
                               std::max(padding.right(), ring), std::max(padding.bottom(), ring));
    if (child)
        layout->addWidget(child);
    // setAction repeats these two lines, so cursor and focus follow whether an action is set.
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(action_ ? Qt::StrongFocus : Qt::NoFocus);
}

void MaterialInkWell::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(action_ ? Qt::StrongFocus : Qt::NoFocus);
}

bool MaterialInkWell::event(QEvent* event)
{
    // Only tooltip events with no tooltip of this area's own are handled here.
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return QWidget::event(event);
    // The child lets the pointer through to this area, so the toolkit would never ask it.
    const auto* help = static_cast<QHelpEvent*>(event);
    // The first visible part with a tooltip under the pointer wins. Its area is passed so the tip
    // hides once the pointer leaves that part.
    for (QWidget* part : findChildren<QWidget*>()) {
        const QRect area(part->mapTo(this, QPoint()), part->size());
        if (part->isVisible() && !part->toolTip().isEmpty() && area.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), part->toolTip(), this, area);
            return true;
        }
    }
    return QWidget::event(event);
}

void MaterialInkWell::paintEvent(QPaintEvent*)
{
    // Ink is painted only between a press and its release.
    if (!pressed_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(path, QColor(0, 0, 0, 30));
}

void MaterialInkWell::mousePressEvent(QMouseEvent* event)
{
    // Ignored presses go on to the parent, so right clicks and action-less areas do not swallow
    // them.
    if (event->button() != Qt::LeftButton || !action_) {
        event->ignore();
        return;
    }
    pressed_ = true;
    update();
    event->accept();
}

void MaterialInkWell::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_) {
        event->ignore();
        return;
    }
    pressed_ = false;
    update();
    event->accept();
    // Releasing outside the area clears the ink without calling the action, so dragging off
    // cancels a tap.
    if (rect().contains(event->position().toPoint()))
        press();
}

void MaterialInkWell::press()
{
    if (!action_)
        return;
    auto action = action_; // the action may rebuild or delete this area
    action();
}

void MaterialInkWell::addAccessibleState(QAccessible::State& state) const
{
    // An area without an action reads as disabled, whatever Qt reported.
    state.disabled = state.disabled || !action_;
}

bool MaterialInkWell::pressFromAccessibility()
{
    if (!action_)
        return false;
    press();
    return true;
}

void MaterialInkWell::keyPressEvent(QKeyEvent* event)
{
    // Keys other than these, or any key with no action set, go to the default handling, so focus
    // moves and shortcuts still work.
    const bool activates =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!activates || !action_) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    press();
}
