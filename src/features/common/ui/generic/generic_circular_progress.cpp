/*
 * Draws an indeterminate spinner: a fixed 270-degree arc whose start angle a timer moves on while
 * the widget is shown, so the arc seems to turn. The show and hide events start and stop the
 * timer, and each tick only advances the angle and repaints.
 */
#include "features/common/ui/generic/generic_circular_progress.h"

#include <QPainter>
#include <QTimer>

GenericCircularProgress::GenericCircularProgress(QColor colour, double size, QWidget* parent)
    : QWidget(parent), colour_(colour), timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("circularProgress"));
    if (size >= 0)
        setMaximumSize(static_cast<int>(size), static_cast<int>(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // About 60 ticks a second; at 8 degrees a tick a full turn takes 45 ticks, about 0.72 s.
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Kept in 0..359: from 352 the next tick gives 0.
        angle_ = (angle_ + 8) % 360;
        update();
    });
}

QSize GenericCircularProgress::sizeHint() const
{
    return QSize(36, 36).boundedTo(maximumSize());
}

void GenericCircularProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min({width(), height(), 36});
    // Inset by 1 on each side so the pen of 2, drawn on the box edge, stays inside the square of
    // `side`.
    const QRectF box((width() - side) / 2.0 + 1, (height() - side) / 2.0 + 1, side - 2, side - 2);
    p.setPen(QPen(colour_, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(box, -angle_ * 16, 270 * 16);
}

void GenericCircularProgress::showEvent(QShowEvent*)
{
    timer_->start();
}

void GenericCircularProgress::hideEvent(QHideEvent*)
{
    timer_->stop();
}
