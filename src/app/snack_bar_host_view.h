#pragma once

#include "app/messenger_host.h"
#include "features/common/ui/generic/accessible_control.h"

#include <QFrame>
#include <QPointer>

#include <deque>

class Clock;
class ClockTimer;
class NavigatorView;
class QLabel;
class QPushButton;

// The snack-bar host of the main window: one snack bar at a time, the others wait in order. Its
// parent lays it out in a row of its own below the screens, so a bar takes room from them instead
// of covering any of their controls. Each stays for its duration (or until its action is pressed),
// and longer while it holds the keyboard focus or the pointer; a bar that belongs to a page goes as
// soon as the navigator has another page on top. When a bar goes, a focus it held goes back where
// it came from, never into a text field. Screen readers meet it as an alert named by its message,
// with the message and the action as its children, announced as it shows. UI thread; owned by the
// root of the UI.
class SnackBarHostView final : public QFrame, public MessengerHost, public AccessibleControl
{
    Q_OBJECT
public:
    // Bars of a page belong to the page that `navigator` shows on top.
    SnackBarHostView(Clock& clock, NavigatorView& navigator, QWidget* parent);

    void showSnackBar(SnackBarRequest request) override;
    // The one on screen, if any.
    const SnackBarRequest* current() const { return current_ ? &current_->request : nullptr; }
    int queuedCount() const { return static_cast<int>(queue_.size()); }
    QString currentText() const;
    QPushButton* actionButton() const { return action_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::AlertMessage; }
    bool listsChildren() const override { return true; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Bar {
        SnackBarRequest request;
        // The page it belongs to; none: the whole app.
        QPointer<QWidget> page;
    };
    // `page` is on top now: bars of other pages go.
    void pageOnTop(QWidget* page);
    void showNext();
    void dismiss();
    // The time is up: gone now, or once the focus and the pointer have left.
    void expire();
    bool isHeld() const;
    void releaseFocus();
    bool belongsElsewhere(const Bar& bar) const;
    Clock& clock_;
    ClockTimer* timer_;
    std::deque<Bar> queue_;
    std::optional<Bar> current_;
    QPointer<QWidget> pageOnTop_;
    QLabel* text_;
    QPushButton* action_;
    bool expired_ = false;
    bool pointerInside_ = false;
    // Where the focus was before it came to the bar.
    QPointer<QWidget> focusCameFrom_;
};
