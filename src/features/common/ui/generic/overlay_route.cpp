#include "features/common/ui/generic/overlay_route.h"

#include "app/app_theme_data.h"
#include "features/common/ui/generic/focus_moves.h"
#include "features/common/ui/generic/modal_barrier.h"
#include "features/common/ui/generic/vertical_scroll.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{
// The toolkit's default modal barrier: black at 54 %.
const QColor barrierColour(0, 0, 0, 138);
constexpr double sheetRadius = 20;
constexpr double dialogInset = 40;
} // namespace

OverlayRoute* OverlayRoute::showDialog(QWidget* screen, QWidget* content)
{
    return new OverlayRoute(screen, content, Kind::dialog);
}

OverlayRoute* OverlayRoute::showSheet(QWidget* screen, QWidget* content)
{
    return new OverlayRoute(screen, content, Kind::sheet);
}

bool OverlayRoute::closeFrom(QWidget* inside)
{
    for (QWidget* w = inside; w; w = w->parentWidget()) {
        if (auto* route = qobject_cast<OverlayRoute*>(w)) {
            route->close();
            return true;
        }
    }
    return false;
}

OverlayRoute::OverlayRoute(QWidget* screen, QWidget* content, Kind kind)
    : QWidget(screen), barrier_(nullptr), frame_(nullptr), view_(nullptr), content_(content), kind_(kind)
{
    setObjectName(kind == Kind::dialog ? QStringLiteral("dialogRoute") : QStringLiteral("sheetRoute"));
    setGeometry(screen->rect());
    screen->installEventFilter(this);
    barrier_ = new ModalBarrier(this, barrierColour, true);
    connect(barrier_, &ModalBarrier::dismissRequested, this, &OverlayRoute::close);

    frame_ = new QWidget(barrier_);
    frame_->setObjectName(QStringLiteral("overlayFrame"));
    frame_->setAutoFillBackground(true);
    frame_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    // Content taller than the room scrolls.
    view_ = VerticalScroll::wrap(content, frame_);
    layout->addWidget(view_);
    if (kind == Kind::dialog) {
        frame_->setStyleSheet(QStringLiteral("#overlayFrame { background: white; border-radius: 4px; }"));
        auto* shadow = new QGraphicsDropShadowEffect(frame_);
        shadow->setBlurRadius(24);
        shadow->setOffset(0, 8);
        frame_->setGraphicsEffect(shadow);
    } else {
        frame_->setStyleSheet(QStringLiteral("#overlayFrame { background: white; }"));
    }
    // Content that changes its size after showing (a line that appears once read) is framed anew.
    content_->installEventFilter(this);
    content_->ensurePolished(); // measured in the fonts of the app's style sheet
    setAccessibleName(content_->accessibleName());
    describeFirstControl();
    place();
    show();
    raise();
}

void OverlayRoute::describeFirstControl()
{
    // The control the barrier gives the focus to: the first of the frame, else the barrier.
    QWidget* first = FocusMoves::firstControl(frame_);
    if (!first)
        first = barrier_;
    if (first->accessibleDescription().isEmpty())
        first->setAccessibleDescription(content_->accessibleDescription().isEmpty()
                                            ? content_->accessibleName()
                                            : content_->accessibleDescription());
}

bool OverlayRoute::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    } else if (watched == content_ && event->type() == QEvent::LayoutRequest) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayRoute::place()
{
    barrier_->setGeometry(rect());
    const QSize available = size();
    // The content's height at a width; what does not fit the room scrolls.
    const auto heightAt = [this](int width) {
        const int wish =
            content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
        return std::clamp(wish, content_->minimumHeight(), content_->maximumHeight());
    };
    // A scroll bar only for content that is cut (one left from a smaller frame would narrow the
    // content, which would then need it).
    const auto frameAt = [this, &heightAt](int width, int room) {
        const int wish = heightAt(width);
        view_->setVerticalScrollBarPolicy(wish > room ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        return std::min(wish, room);
    };
    if (kind_ == Kind::dialog) {
        const int inset = AppThemeExt::scaled(this, dialogInset);
        const QSize maxSize(std::max(0, available.width() - 2 * inset), std::max(0, available.height() - 2 * inset));
        const int width = std::clamp(content_->sizeHint().width(), std::min(280, maxSize.width()), maxSize.width());
        const QSize wanted(width, frameAt(width, maxSize.height()));
        frame_->setGeometry(QRect(
            QPoint((available.width() - wanted.width()) / 2, (available.height() - wanted.height()) / 2), wanted));
        return;
    }
    // Not scaled: the cap is a share of the screen.
    const int maxHeight = static_cast<int>(available.height() * 0.9);
    const int height = frameAt(available.width(), maxHeight);
    frame_->setGeometry(0, available.height() - height, available.width(), height);
    // Clip hard to the shape: round top corners, square bottom ones.
    const double r = AppThemeExt::scaled(this, sheetRadius);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(0, 0, available.width(), height), r, r);
    path.addRect(QRectF(0, r, available.width(), height - r));
    frame_->setMask(QRegion(path.simplified().toFillPolygon().toPolygon()));
}

void OverlayRoute::close()
{
    if (closing_)
        return;
    closing_ = true;
    hide();
    emit closed();
    deleteLater();
}
