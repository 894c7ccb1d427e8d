#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// An indeterminate spinner with a stroke of 2, at most `size` across (negative: unbounded, it
// takes the room it gets). Spins only while visible.
class GenericCircularProgress final : public QWidget
{
    Q_OBJECT
public:
    GenericCircularProgress(QColor colour, double size, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor colour_;
    QTimer* timer_;
    int angle_ = 0;
};
