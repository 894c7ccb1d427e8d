#pragma once

#include "features/common/ui/generic/accessible_control.h"

#include <QMargins>
#include <QWidget>

#include <functional>

// A tappable area: a click anywhere inside (child included, unless the child handles it) calls
// the action once; the press shows ink clipped to the corner radius. Without an action taps do
// nothing; long presses do nothing. With an action the keyboard reaches it too (Space or Return
// call the action) and screen readers meet it as a button named by its accessible name. The
// padding keeps the child clear of the focus ring; the tooltip of a part of the child (a shortened
// name) shows over it, though taps pass through the child.
class MaterialInkWell : public QWidget, public AccessibleControl
{
    Q_OBJECT
public:
    MaterialInkWell(QWidget* child, std::function<void()> action, double borderRadius = 0, QMargins padding = {},
                    QWidget* parent = nullptr);
    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(action_); }
    // Calls the action as a tap would.
    void press();

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void addAccessibleState(QAccessible::State& state) const override;
    bool pressFromAccessibility() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> action_;
    double radius_;
    bool pressed_ = false;
};
