#pragma once

#include "app/messenger_host.h"

#include <QFrame>

#include <deque>

class Clock;
class ClockTimer;
class QLabel;
class QPushButton;

// The snack-bar host of the main window: one snack bar at a time along the bottom of its parent,
// the others wait in order. Each stays for its duration (or until its action is pressed).
// UI thread; owned by the root of the UI.
class SnackBarHostView final : public QFrame, public MessengerHost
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNext();
    void dismiss();
    void place();
    Clock& clock_;
    ClockTimer* timer_;
    std::deque<SnackBarRequest> queue_;
    std::optional<SnackBarRequest> current_;
    QLabel* text_;
    QPushButton* action_;
};
