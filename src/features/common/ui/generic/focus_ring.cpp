#include "features/common/ui/generic/focus_ring.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/modal_barrier.h"

#include <QApplication>
#include <QEvent>
#include <QFocusFrame>
#include <QPainter>

namespace
{

// Each of the two lines of the ring.
int lineWidth(const QWidget* context)
{
    return AppThemeExt::scaled(context, 2);
}

// A focus frame: the toolkit leaves those out of the accessibility tree, so screen readers do not
// meet the ring as an extra object beside the control. Placed by FocusRing, not by the toolkit.
class FocusRingFrame final : public QFocusFrame
{
public:
    explicit FocusRingFrame(QWidget* parent) : QFocusFrame(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        const double line = lineWidth(this);
        const double radius = AppThemeExt::scaled(this, 4);
        const QRectF outer = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        painter.setPen(QPen(QColor::fromRgba(AppColors::dark), line));
        painter.drawRoundedRect(outer, radius, radius);
        painter.setPen(QPen(QColor::fromRgba(AppColors::white), line));
        painter.drawRoundedRect(outer.adjusted(line, line, -line, -line), radius / 2, radius / 2);
    }
};

} // namespace

void FocusRing::attach(QWidget& window)
{
    if (!window.findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly))
        new FocusRing(window);
}

QWidget* FocusRing::shownAround(const QWidget& window)
{
    const auto* ring = window.findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
    return ring && ring->frame_ && ring->frame_->isVisible() ? ring->target_.data() : nullptr;
}

int FocusRing::width(const QWidget* context)
{
    return 2 * lineWidth(context);
}

FocusRing::FocusRing(QWidget& window) : QObject(&window), window_(window)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now && now->window() == &window_ ? now : nullptr); });
    qApp->installEventFilter(this);
    follow(QApplication::focusWidget() && QApplication::focusWidget()->window() == &window_
               ? QApplication::focusWidget()
               : nullptr);
}

FocusRing::~FocusRing()
{
    delete frame_; // it lives on the control's parent, which may outlast the window's ring
}

void FocusRing::follow(QWidget* focus)
{
    // A barrier that holds the focus (a busy screen) is no control to point at.
    target_ = qobject_cast<ModalBarrier*>(focus) || (focus && focus->isWindow()) ? nullptr : focus;
    refresh();
}

void FocusRing::refresh()
{
    const bool shown = keyboard_ && target_ && target_->isVisible();
    if (!shown) {
        if (frame_)
            frame_->hide();
        return;
    }
    if (!frame_ || frame_->parentWidget() != target_->parentWidget()) {
        delete frame_;
        frame_ = new FocusRingFrame(target_->parentWidget());
    }
    frame_->setGeometry(target_->geometry());
    stackAboveTarget();
    frame_->show();
    frame_->update();
}

void FocusRing::stackAboveTarget()
{
    // Right above the control, so what lies above the control (an overlay) stays above the ring.
    const QObjectList& siblings = target_->parentWidget()->children();
    for (qsizetype at = siblings.indexOf(target_) + 1; at < siblings.size(); ++at) {
        auto* sibling = qobject_cast<QWidget*>(siblings[at]);
        if (sibling && sibling != frame_ && !sibling->isWindow()) {
            frame_->stackUnder(sibling);
            return;
        }
    }
    frame_->raise();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!keyboard_) {
            keyboard_ = true;
            refresh();
        }
        break;
    case QEvent::MouseButtonPress:
        if (keyboard_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &window_) {
            keyboard_ = false;
            refresh();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
        if (watched == target_)
            refresh();
        break;
    default:
        break;
    }
    return false;
}
