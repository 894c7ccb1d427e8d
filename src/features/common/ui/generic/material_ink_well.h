#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>

// A tappable area: a click anywhere inside (child included, unless the child handles it) calls
// the action once; the press shows ink clipped to the corner radius. Without an action taps do
// nothing; long presses do nothing. With an action the keyboard reaches it too: Space or Enter
// call the action, and the focused area shows the same ink.
class MaterialInkWell : public QWidget
{
    Q_OBJECT
public:
    MaterialInkWell(QWidget* child, std::function<void()> action, double borderRadius = 0, QMargins padding = {},
                    QWidget* parent = nullptr);
    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(action_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void()> action_;
    double radius_;
    bool pressed_ = false;
};
