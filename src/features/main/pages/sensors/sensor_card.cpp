/*
 * Builds and repaints the card widget for one sensor. The constructor lays out the action area,
 * four text lines, the more button and a progress bar once. render() then refills them from a
 * SensorCardLook computed for each new state. A click on the action area goes through the tap
 * stored by the last render to one of the SensorRequests callbacks. A click on the card itself
 * asks for a firmware update only when the last render found one available. paintEvent draws the
 * rounded background and the status stripe, whose width matches the extra left margin set in the
 * constructor.
 */
#include "features/main/pages/sensors/sensor_card.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "features/common/ui/custom/more_button.h"
#include "features/common/ui/generic/wrapping_row_layout.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/main/pages/sensors/sensor_action_area.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

namespace
{

// A share from 0.0 to 1.0 is stored in the bar as an integer from 0 to 1000, so 0.4567 is set as
// 456 and reads back as 0.456.
constexpr int progressSteps = 1000;

} // namespace

SensorCard::SensorCard(SensorRequests requests, QWidget* parent)
    : QAbstractButton(parent), requests_(std::move(requests)), action_(new SensorActionArea(this)),
      title_(
          PlainLabel::create(QString(), {.size = 18, .weight = 500, .colour = AppColors::black, .elide = true}, this)),
      name_(PlainLabel::create(QString(),
                               {.size = 14, .weight = 400, .colour = AppColors::secondaryText, .elide = true}, this)),
      status_(PlainLabel::create(QString(), {.size = 14, .weight = 400, .colour = AppColors::secondaryText}, this)),
      update_(PlainLabel::create(QString(), {.size = 14, .weight = 400, .colour = AppColors::mustard}, this)),
      more_(new MoreButton([this] { requests_.more(sensor_); }, this)), progress_(new QProgressBar(this))
{
    setObjectName(QStringLiteral("sensorCard"));
    // As narrow as the list, as high as its content then needs (not a button's fixed height).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    update_->setText(AppTexts::firmwareUpdateAvailable());
    // Mouse events on the more button are not passed on to the card, so using it neither presses
    // the card nor fires the card's own click.
    more_->setAttribute(Qt::WA_NoMousePropagation);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(AppThemeExt::scaled(this, 2));
    for (QLabel* line : {title_, name_, status_, update_})
        texts->addWidget(line);

    // In a narrow list the texts go under the action area and the more button.
    auto* row = new WrappingRowLayout();
    row->setSpacing(AppThemeExt::scaled(this, 8));
    row->addWidget(action_);
    row->addLayout(texts, true, true);
    row->addWidget(more_, Qt::AlignVCenter);

    progress_->setRange(0, progressSteps);
    PlainSizedBox::wrap(progress_, this);
    // The hidden bar keeps its room in the layout, so the card's height does not change when a
    // download starts or ends.
    QSizePolicy keepRoom = progress_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keepRoom);

    auto* column = new QVBoxLayout(this);
    const int stripe = AppThemeExt::scaled(this, 6);
    // The left margin is the stripe width plus a gap of 4 scaled units, so the content never
    // overlaps the stripe painted in paintEvent.
    column->setContentsMargins(stripe + AppThemeExt::scaled(this, 4), AppThemeExt::scaled(this, 8),
                               AppThemeExt::scaled(this, 4), AppThemeExt::scaled(this, 8));
    column->addLayout(row);
    column->addWidget(progress_);

    connect(action_, &QAbstractButton::clicked, this, &SensorCard::onActionArea);
    // The check runs at click time, so it follows the latest render; without an available update a
    // click on the card does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (updateAvailable_)
            requests_.updateFirmware(sensor_);
    });
}

// Stores the sensor, the tap and the update flag so that later clicks act on the latest state,
// then refreshes every widget from one look; now only affects the last-sync wording.
void SensorCard::render(const Sensor& sensor, const std::optional<FirmwareInfo>& kept, const QDateTime& now)
{
    sensor_ = sensor;
    const SensorCardLook look = SensorCardLook::of(sensor, now);
    tap_ = look.tap;
    colour_ = QColor::fromRgba(look.colour);
    updateAvailable_ = isFirmwareUpdateAvailable(sensor, kept);

    action_->render(look);
    action_->setAccessibleDescription(sensor.name);
    title_->setText(sensor.isAssigned() ? sensor.athlete->name() : sensor.name);
    name_->setText(sensor.name);
    name_->setVisible(sensor.isAssigned());
    status_->setText(look.statusLine);
    update_->setVisible(updateAvailable_);
    more_->setAccessibleDescription(sensor.name);

    progress_->setVisible(look.progress.has_value());
    // A share of 0.25 becomes 250 of 1000; while hidden the value is 0.
    progress_->setValue(static_cast<int>(look.progress.value_or(0) * progressSteps));
    // Restyled on each render so the filled part takes the current status colour over a light grey
    // track.
    progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; }"
                                            "QProgressBar::chunk { background: %2; }")
                                 .arg(QColor::fromRgba(AppColors::lightGrey).name(), colour_.name()));

    // The card is a control of its own only while it offers the firmware update.
    setFocusPolicy(updateAvailable_ ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(updateAvailable_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(title_->text());
    // Assistive technology hears the update offer when there is one, otherwise the status line.
    setAccessibleDescription(updateAvailable_ ? AppTexts::firmwareUpdateAvailable() : look.statusLine);
    // A repaint is needed because the stripe colour may have changed and only paintEvent draws it.
    update();
}

QString SensorCard::title() const
{
    return title_->text();
}

QString SensorCard::statusLine() const
{
    return status_->text();
}

std::optional<double> SensorCard::progress() const
{
    if (progress_->isHidden())
        return std::nullopt;
    // Reads back what render stored, so the share is rounded down to thousandths.
    return static_cast<double>(progress_->value()) / progressSteps;
}

void SensorCard::onActionArea()
{
    using Tap = SensorCardLook::Tap;
    // Tap::none, given while busy or after a success, ignores the click.
    switch (tap_) {
    case Tap::sync:
        requests_.sync(sensor_);
        break;
    case Tap::assign:
        requests_.assign(sensor_);
        break;
    case Tap::unqueue:
        requests_.unqueue(sensor_);
        break;
    case Tap::none:
        break;
    }
}

void SensorCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = AppThemeExt::scaled(this, 10);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), radius, radius);
    // Held down, the card takes the pressed colour; the clip keeps the left stripe inside the
    // rounded corners.
    painter.fillPath(card, isDown() ? QColor::fromRgba(AppColors::pressedCard) : QColor::fromRgba(AppColors::white));
    painter.setClipPath(card);
    painter.fillRect(QRectF(0, 0, AppThemeExt::scaled(this, 6), height()), colour_);
}
