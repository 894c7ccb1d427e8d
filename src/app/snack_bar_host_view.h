#pragma once

#include "app/messenger_host.h"
#include "features/common/ui/generic/accessible_control.h"

#include <QFrame>
#include <QPointer>

#include <deque>

class Clock;
class ClockTimer;
class QLabel;
class QPushButton;

// The snack-bar host of the main window: one snack bar at a time along the bottom of its parent,
// the others wait in order. Each stays for its duration (or until its action is pressed), and
// longer while it holds the keyboard focus or the pointer; when it goes, a focus it held goes back
// where it came from, never into a text field. Screen readers meet it as an alert named by its
// message, announced as it shows. UI thread; owned by the root of the UI.
class SnackBarHostView final : public QFrame, public MessengerHost, public AccessibleControl
{
    Q_OBJECT
public:
    SnackBarHostView(Clock& clock, QWidget* parent);

    void showSnackBar(SnackBarRequest request) override;
    // The one on screen, if any.
    const SnackBarRequest* current() const { return current_ ? &*current_ : nullptr; }
    int queuedCount() const { return static_cast<int>(queue_.size()); }
    QString currentText() const;
    QPushButton* actionButton() const { return action_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::AlertMessage; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showNext();
    void dismiss();
    // The time is up: gone now, or once the focus and the pointer have left.
    void expire();
    bool isHeld() const;
    void releaseFocus();
    void place();
    Clock& clock_;
    ClockTimer* timer_;
    std::deque<SnackBarRequest> queue_;
    std::optional<SnackBarRequest> current_;
    QLabel* text_;
    QPushButton* action_;
    bool expired_ = false;
    bool pointerInside_ = false;
    // Where the focus was before it came to the bar.
    QPointer<QWidget> focusCameFrom_;
};
