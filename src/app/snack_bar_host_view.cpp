/*
 * Shows queued snack-bar requests one at a time in a bar below the screens, coloured by kind, with
 * an optional action button. When a bar's clock timer fires, the bar goes only if the pointer is
 * not over it and the focus is not inside it. Otherwise it waits until the pointer leaves or the
 * focus moves. Page-scoped requests remember the page on top when they are asked for, and are
 * dropped, shown or queued, when the navigator reports another page on top. Dismissing hands back
 * any focus the bar took and shows the next request.
 */
#include "app/snack_bar_host_view.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"
#include "app/navigator_view.h"
#include "features/common/ui/generic/focus_moves.h"
#include "features/common/ui/generic/kit_accessibility.h"
#include "services/generic/clock.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace
{
// The toolkit's default snack-bar colour.
constexpr QRgb infoBackground = 0xFF323232;
} // namespace

SnackBarHostView::SnackBarHostView(Clock& clock, NavigatorView& navigator, QWidget* parent)
    : QFrame(parent), clock_(clock), timer_(clock.createTimer(this)), pageOnTop_(navigator.currentPage()),
      text_(new QLabel(this)), action_(new QPushButton(this))
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    text_->setObjectName(QStringLiteral("snackBarText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setMinimumHeight(36);
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    action_->setObjectName(QStringLiteral("snackBarAction"));
    action_->setProperty("kit", "text");
    row->addWidget(text_, 1);
    row->addWidget(action_);
    connect(action_, &QPushButton::clicked, this, [this] {
        // The action is copied before dismiss resets current_, so it still runs after the bar has
        // moved on to the next request.
        auto action = current_ ? current_->request.action : nullptr;
        dismiss();
        if (action)
            action();
    });
    connect(timer_, &ClockTimer::timeout, this, &SnackBarHostView::expire);
    connect(&navigator, &NavigatorView::topChanged, this, &SnackBarHostView::pageOnTop);
    // Records where the focus was when it first entered the bar, for releaseFocus; any focus
    // change also ends an expired bar that nothing holds any more.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const bool cameIn = now && isAncestorOf(now) && !(old && isAncestorOf(old));
        if (cameIn)
            focusCameFrom_ = old;
        if (expired_ && !isHeld())
            dismiss();
    });
    hide();
}

QString SnackBarHostView::currentText() const
{
    return current_ ? current_->request.message : QString();
}

void SnackBarHostView::showSnackBar(SnackBarRequest request)
{
    // An app-scoped bar records no page, so belongsElsewhere never drops it.
    QWidget* page = request.scope == SnackBarRequest::Scope::page ? pageOnTop_.data() : nullptr;
    queue_.push_back({std::move(request), page});
    if (!current_)
        showNext();
}

void SnackBarHostView::pageOnTop(QWidget* page)
{
    pageOnTop_ = page;
    // Queued page bars of the earlier page are dropped as well, before they are ever shown.
    std::erase_if(queue_, [this](const Bar& bar) { return belongsElsewhere(bar); });
    if (current_ && belongsElsewhere(*current_))
        dismiss();
}

bool SnackBarHostView::belongsElsewhere(const Bar& bar) const
{
    return bar.request.scope == SnackBarRequest::Scope::page && bar.page != pageOnTop_;
}

void SnackBarHostView::showNext()
{
    // dismiss always ends here, so the bar hides once the last request is gone.
    if (queue_.empty()) {
        hide();
        return;
    }
    current_ = std::move(queue_.front());
    queue_.pop_front();
    const SnackBarRequest& request = current_->request;
    const bool error = request.kind == SnackBarRequest::Kind::error;
    setStyleSheet(QStringLiteral("#snackBar { background: %1; } #snackBarText { color: white; font-size: 14px; }"
                                 " #snackBarAction { color: %2; font-weight: 500; }")
                      .arg(QColor::fromRgba(error ? AppColors::red : infoBackground).name(),
                           error ? QStringLiteral("black") : QColor::fromRgba(AppColors::primary).name()));
    text_->setText(request.message);
    action_->setText(request.actionLabel);
    action_->setVisible(!request.actionLabel.isEmpty());
    setAccessibleName(request.message);
    show();
    KitAccessibility::announce(this);
    expired_ = false;
    timer_->start(request.duration, false);
}

void SnackBarHostView::dismiss()
{
    timer_->stop();
    expired_ = false;
    releaseFocus();
    current_.reset();
    showNext();
}

void SnackBarHostView::expire()
{
    expired_ = true;
    if (!isHeld())
        dismiss();
}

bool SnackBarHostView::isHeld() const
{
    const QWidget* focus = window()->focusWidget();
    return pointerInside_ || (focus && isAncestorOf(focus));
}

void SnackBarHostView::releaseFocus()
{
    // takeFrom gives null when no widget in the bar had the focus; then there is nothing to hand
    // back.
    if (!FocusMoves::takeFrom(this))
        return;
    // Back where it came from, else to the first control around that is no text field: a key
    // typed next must not land in a field by surprise.
    const auto fits = [this](const QWidget* widget) { return !FocusMoves::takesText(widget) && !isAncestorOf(widget); };
    FocusMoves::giveBack(focusCameFrom_, parentWidget(), fits);
}

void SnackBarHostView::enterEvent(QEnterEvent* event)
{
    pointerInside_ = true;
    QFrame::enterEvent(event);
}

void SnackBarHostView::leaveEvent(QEvent* event)
{
    pointerInside_ = false;
    QFrame::leaveEvent(event);
    // Leaving an expired bar ends it at once, even while the focus is still inside it.
    if (expired_)
        dismiss();
}
