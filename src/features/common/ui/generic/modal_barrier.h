#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

// A layer that covers its whole parent, follows its size, paints a translucent colour and takes
// every mouse and key event, so nothing underneath reacts. Children placed on it (a dialog, a
// sheet, a spinner) stay usable. When it shows, the keyboard focus moves to its first child that
// takes it (else to the barrier) and stays on it or its children: Tab cycles through them, and
// focus that lands on a widget it covers is taken back. When it goes, the focus goes back to the
// control that had it before (or as near as it can). What it lies over leaves the accessibility
// tree while it shows. UI thread; owned by its parent.
class ModalBarrier final : public QWidget
{
    Q_OBJECT
public:
    ModalBarrier(QWidget* parent, QColor colour, bool dismissible);
    ~ModalBarrier() override;

    // Whether `widget` lies under this barrier: in the area it covers and drawn below it.
    bool covers(const QWidget* widget) const;
    // Whether this barrier lies over `widget`: covers it without lying on it. Screen readers do
    // not meet what a showing barrier lies over.
    bool liesOver(const QWidget* widget) const;
    // Whether a showing barrier of its window covers `widget`.
    static bool isCovered(const QWidget* widget);
    // The barriers of `window` that show now.
    static QList<const ModalBarrier*> showingIn(const QWidget* window);

signals:
    // A tap on the barrier itself (outside its children) while dismissible.
    void dismissRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool isShowing() const { return !isHidden() && isVisible(); }
    // The widgets Tab visits while this barrier shows: its focusable children, else itself.
    QList<QWidget*> focusStops() const;
    void takeFocus();
    QColor colour_;
    bool dismissible_;
    // Whose focus this barrier took when it showed.
    QPointer<QWidget> returnTo_;
    bool pressedOnBarrier_ = false;
};
