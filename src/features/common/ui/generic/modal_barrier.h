#pragma once

#include <QColor>
#include <QWidget>

// A layer that covers its whole parent, follows its size, paints a translucent colour and takes
// every mouse and key event, so nothing underneath reacts. Children placed on it (a dialog, a
// sheet, a spinner) stay usable. UI thread; owned by its parent.
class ModalBarrier final : public QWidget {
    Q_OBJECT
public:
    ModalBarrier(QWidget* parent, QColor colour, bool dismissible);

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

private:
    QColor colour_;
    bool dismissible_;
    bool pressedOnBarrier_ = false;
};
