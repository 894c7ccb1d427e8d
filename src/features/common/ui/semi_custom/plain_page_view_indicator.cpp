/*
 * Draws one dot per page and colours the dot nearest the pager's fractional position. setPosition
 * stores the position and repaints. sizeHint and paintEvent use the same dot and gap sizes.
 */
#include "features/common/ui/semi_custom/plain_page_view_indicator.h"

#include "app/app_theme_data.h"

#include <QPainter>

#include <cmath>

// The dot and gap sizes are scaled once, by the parent's theme, at construction.
PlainPageViewIndicator::PlainPageViewIndicator(int count, QColor active, QColor inactive, QWidget* parent)
    : QWidget(parent), count_(count), active_(active), inactive_(inactive), dot_(AppThemeExt::scaled(parent, 10)),
      spacing_(AppThemeExt::scaled(parent, 8))
{
    setObjectName(QStringLiteral("pageDots"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainPageViewIndicator::setPosition(double page)
{
    position_ = page;
    update();
}

int PlainPageViewIndicator::currentPage() const
{
    // Rounds to the nearest page, halves away from zero: 1.4 gives 1, 1.5 gives 2.
    return static_cast<int>(std::lround(position_));
}

QSize PlainPageViewIndicator::sizeHint() const
{
    // Three dots of 10 with gaps of 8 give 30 + 16 = 46 wide; no dots give 0.
    return {count_ * dot_ + std::max(0, count_ - 1) * spacing_, dot_};
}

void PlainPageViewIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int x0 = (width() - sizeHint().width()) / 2;
    for (int i = 0; i < count_; ++i) {
        p.setBrush(i == currentPage() ? active_ : inactive_);
        p.drawEllipse(QRectF(x0 + i * (dot_ + spacing_), (height() - dot_) / 2.0, dot_, dot_));
    }
}
