#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the control with the keyboard focus in sight: every scroll area it lies in scrolls just
// far enough to show it whole (its top part when it is taller than the view) when the focus comes
// to it from the keyboard or the app (Tab, a page or an overlay giving it back), and again when
// the control moves or grows inside its content later (rows added above it, a page laid out anew,
// a smaller window). A click leaves the view where it is, so the control stays under the pointer;
// scrolling by the user is left alone. One per window, owned by it; UI thread.
class FocusInSight final : public QObject
{
    Q_OBJECT
public:
    // Gives `window` its rule, once.
    static void attach(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusInSight(QWidget& window);
    bool shifts(const QWidget* widget, const QEvent* event) const;
    void revealLater();
    void reveal();

    QWidget& window_;
    QPointer<QWidget> focus_;
    bool revealPending_ = false;
};
