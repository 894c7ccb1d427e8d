#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// The one focus indicator of the kit: a ring along the edge of whichever control has the keyboard
// focus in its window, dark outside with a white line inside, so that it stands out on the page
// (about 15:1) and on a filled primary button (about 5:1) alike. It shows while the keyboard is in
// use; a mouse press hides it until the next key. It is drawn above the control, so a control
// needs no focus look of its own. One per window, owned by it; UI thread.
class FocusRing final : public QObject
{
    Q_OBJECT
public:
    // Gives `window` its ring, once.
    static void attach(QWidget& window);
    ~FocusRing() override;
    // The control the ring of `window` is drawn around now; null while it is hidden.
    static QWidget* shownAround(const QWidget& window);
    // How far the ring reaches into a control from its edges, in the window of `context`: a control
    // keeps what it shows at least this far in, so the ring never covers it.
    static int width(const QWidget* context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusRing(QWidget& window);
    void follow(QWidget* focus);
    void refresh();
    void stackAboveTarget();
    QWidget& window_;
    QPointer<QWidget> target_;
    QPointer<QWidget> frame_;
    bool keyboard_ = true;
};
