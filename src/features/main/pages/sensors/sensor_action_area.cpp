/*
 * The left area of a sensor card, drawn as a button. render maps a SensorCardLook to an icon or a
 * spinner and a label, both in the status colour. When the look names a tap request, it also sets
 * focus, a hand cursor and a pressed tint drawn in paintEvent. The child widgets ignore the mouse,
 * so the button itself receives every press.
 */
#include "features/main/pages/sensors/sensor_action_area.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/generic_circular_progress.h"
#include "features/main/pages/screen_icons.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace
{

QIcon iconOf(SensorCardLook::Icon icon, QColor colour)
{
    using I = SensorCardLook::Icon;
    switch (icon) {
    case I::sync:
        // A sync request shows a down arrow.
        return ScreenIcons::downArrow(colour);
    case I::assign:
        return ScreenIcons::person(colour);
    case I::queued:
        return ScreenIcons::pending(colour);
    case I::done:
        return ScreenIcons::checkMark(colour);
    case I::warning:
        return ScreenIcons::warning(colour);
    case I::retry:
        return ScreenIcons::syncArrows(colour);
    case I::error:
        return ScreenIcons::error(colour);
    case I::spinner:
        // The spinner has no icon; render hides the icon label and shows a GenericCircularProgress
        // instead.
        break;
    }
    return {};
}

} // namespace

SensorActionArea::SensorActionArea(QWidget* parent)
    : QAbstractButton(parent), icon_(new QLabel(this)), label_(new QLabel(this))
{
    setObjectName(QStringLiteral("sensorAction"));
    // Presses handled here do not propagate to the card beneath.
    setAttribute(Qt::WA_NoMousePropagation);
    auto* column = new QVBoxLayout(this);
    const int margin = AppThemeExt::scaled(this, 8);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(AppThemeExt::scaled(this, 4));
    column->addStretch(1);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    label_->setFont(AppThemeData::font(12, 500));
    label_->setTextFormat(Qt::PlainText);
    column->addWidget(label_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    for (QWidget* part : {static_cast<QWidget*>(icon_), static_cast<QWidget*>(label_)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SensorActionArea::render(const SensorCardLook& look)
{
    // Nothing is redrawn when colour, icon, label and tap request all equal the last look.
    if (look_ && look_->colour == look.colour && look_->icon == look.icon && look_->label == look.label &&
        look_->tap == look.tap)
        return;
    look_ = look;
    const QColor colour = QColor::fromRgba(look.colour);
    const bool spinning = look.icon == SensorCardLook::Icon::spinner;
    // A spinner is made on first need or after a colour change. It is inserted at index 1, just
    // after the top stretch and ahead of the icon.
    if (spinning && (!spinner_ || spinner_->colour() != colour)) {
        // Deleting a null pointer does nothing; a deleted widget also leaves its layout.
        delete spinner_;
        spinner_ = new GenericCircularProgress(colour, AppThemeExt::scaled(this, 24), this);
        spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, spinner_, 0, Qt::AlignHCenter);
    }
    // Once made, the spinner is kept and only hidden for other icons.
    if (spinner_)
        spinner_->setVisible(spinning);
    icon_->setVisible(!spinning);
    const int side = AppThemeExt::scaled(this, 28);
    icon_->setPixmap(spinning ? QPixmap() : iconOf(look.icon, colour).pixmap(side, side));
    label_->setText(look.label);
    label_->setVisible(!look.label.isEmpty());
    // The label's colour comes from a style sheet, so the text matches the icon.
    label_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    // Enabled either way: a disabled area would draw its icon greyed out instead of in the status
    // colour. Without a request a tap is swallowed and does nothing.
    const bool tappable = look.tap != SensorCardLook::Tap::none;
    tappable_ = tappable;
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // With no label, screen readers get the card's status line instead.
    setAccessibleName(look.label.isEmpty() ? look.statusLine : look.label);
}

QString SensorActionArea::label() const
{
    // A hidden label reads as empty, whatever text it still holds.
    return label_->isVisible() ? label_->text() : QString();
}

bool SensorActionArea::showsSpinner() const
{
    return spinner_ && !spinner_->isHidden();
}

void SensorActionArea::paintEvent(QPaintEvent*)
{
    // Only a tappable area that is pressed gets the tint; otherwise nothing is painted over the
    // children.
    if (!tappable_ || !isDown())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(AppColors::pressTint));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

QSize SensorActionArea::sizeHint() const
{
    // Never narrower than 72 scaled pixels, even when the icon and label need less.
    return layout()->sizeHint().expandedTo(QSize(AppThemeExt::scaled(this, 72), 0));
}
