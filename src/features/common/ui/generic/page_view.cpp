/*
 * Pages sit side by side, each as wide as the view, shifted left by the fractional position times
 * the width. Drags and the settle animation both go through setPosition, which clamps the
 * position, lays the pages out again, and emits the position. It emits the page index only when
 * the nearest page changes. A press stops a running animation, so the drag takes over from where
 * the pages are.
 */
#include "features/common/ui/generic/page_view.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <cmath>

namespace
{
// The toolkit's standard ease-in: cubic (0.42, 0, 1, 1).
QEasingCurve easeIn()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    return curve;
}
} // namespace

PageView::PageView(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("pageView"));
    animation_->setEasingCurve(easeIn());
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPosition(value.toDouble()); });
}

void PageView::addPage(QWidget* page)
{
    page->setParent(this);
    pages_ << page;
    place();
}

int PageView::currentPage() const
{
    // Rounds to the nearest page: position 1.5 reads as page 2 and 1.49 as page 1.
    return static_cast<int>(std::lround(position_));
}

bool PageView::isMoving() const
{
    // A drag counts from press to release, even before the pointer has moved.
    return dragStartX_ || animation_->state() == QAbstractAnimation::Running;
}

void PageView::animateToPage(int index, int milliseconds)
{
    animation_->stop();
    animation_->setDuration(milliseconds);
    animation_->setStartValue(position_);
    // An index outside the pages settles on the first or last one; with no pages the end is 0.
    animation_->setEndValue(static_cast<double>(std::clamp(index, 0, std::max(0, count() - 1))));
    animation_->start();
}

void PageView::setPosition(double position)
{
    position_ = std::clamp(position, 0.0, static_cast<double>(std::max(0, count() - 1)));
    place();
    emit positionChanged(position_);
    if (currentPage() != reportedPage_) {
        reportedPage_ = currentPage();
        emit currentPageChanged(reportedPage_);
    }
}

void PageView::place()
{
    for (int i = 0; i < count(); ++i) {
        // Example: at width 400 and position 0.25, page 1 sits at x 300 and page 0 at x -100.
        pages_[i]->setGeometry(static_cast<int>(std::lround((i - position_) * width())), 0, width(), height());
        // Out of sight, out of the accessibility tree: only pages that lie in the view are shown.
        pages_[i]->setVisible(std::abs(i - position_) < 1);
    }
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void PageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    animation_->stop();
    dragStartX_ = event->position().x();
    dragStartPosition_ = position_;
}

void PageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragStartX_ || width() == 0)
        return QWidget::mouseMoveEvent(event);
    // A drag to the right lowers the position: 200 px right at width 400 from page 2 gives 1.5.
    setPosition(dragStartPosition_ - (event->position().x() - *dragStartX_) / width());
}

void PageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragStartX_)
        return QWidget::mouseReleaseEvent(event);
    dragStartX_.reset();
    // Settling on the nearest page is what turns the page once a drag passes the middle.
    animateToPage(currentPage());
}
