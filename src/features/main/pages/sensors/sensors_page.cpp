/*
 * Builds the sensors tab's widgets once, then redraws them from SensorsCubit's state each time the
 * cubit emits stateChanged. The constructor lays out the header, a divider and a scroll area
 * holding the title row, the card list and the empty message. It then connects the state and
 * lifecycle signals and renders once. render skips a state equal to the last one drawn, hands the
 * state to the header and builds the card list; showCards renders cards against one clock reading
 * and rebuilds the tab order. sensorRequestsOf binds the cubit's request methods behind a
 * QPointer, so a card or sheet that outlives the cubit calls nothing.
 */
#include "features/main/pages/sensors/sensors_page.h"

#include "app/app_colors.h"
#include "app/app_lifecycle_listener.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "app/own_texts.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/common/ui/semi_custom/plain_row_list.h"
#include "features/main/pages/screen_icons.h"
#include "features/main/pages/sensors/autorun_inactivity_dialog.h"
#include "features/main/pages/sensors/sensor_card.h"
#include "features/main/pages/sensors/sensor_lists.h"
#include "features/main/pages/sensors/sensor_sheet.h"
#include "features/main/pages/sensors/sensors_cubit.h"
#include "features/main/pages/sensors/sensors_header.h"
#include "services/generic/clock.h"
#include "services/generic/logger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const Logger sensorsPageLog(QStringLiteral("SensorsPage"));

} // namespace

SensorRequests sensorRequestsOf(SensorsCubit& cubit)
{
    // Guarded pointer: a request fired after the cubit is destroyed does nothing, where a raw
    // reference would be called while dangling.
    QPointer<SensorsCubit> target(&cubit);
    // Turns a pointer to a cubit member function into a callback that takes one Sensor; all seven
    // entries below are built through it.
    auto request = [target](void (SensorsCubit::*call)(const Sensor&)) {
        return [target, call](const Sensor& sensor) {
            if (target)
                (target->*call)(sensor);
        };
    };
    // The order here decides which request fills which member of SensorRequests.
    return {request(&SensorsCubit::syncRequested),
            request(&SensorsCubit::assignRequested),
            request(&SensorsCubit::unqueueRequested),
            request(&SensorsCubit::eraseRequested),
            request(&SensorsCubit::updateFirmwareRequested),
            request(&SensorsCubit::unassignAthleteRequested),
            request(&SensorsCubit::moreRequested)};
}

SensorsOverlays SensorsPage::overlays()
{
    SensorsOverlays overlays;
    // The lambda captures sensor and firmwareInfo by value, so the sheet shows them as they were
    // when it opened, whatever the state does later.
    overlays.sensorSheet = [](const Sensor& sensor, const std::optional<FirmwareInfo>& firmwareInfo,
                              SensorsCubit& cubit) {
        return WidgetBuilder([sensor, firmwareInfo, requests = sensorRequestsOf(cubit)] {
            return new SensorSheet(sensor, firmwareInfo, requests);
        });
    };
    // The dialog gets only the callback, never the cubit itself.
    overlays.inactivityDialog = [](std::function<void()> turnEraseBackOn) {
        return WidgetBuilder([turnEraseBackOn] { return new AutorunInactivityDialog(turnEraseBackOn); });
    };
    return overlays;
}

// Members are initialised in declaration order, so requests_ exists before the header and the
// cards are built. header_ and lifecycle_ are children of this widget and are deleted with it.
SensorsPage::SensorsPage(SensorsCubit& cubit, Clock& clock, QWidget* parent)
    : QWidget(parent), cubit_(cubit), clock_(clock), requests_(sensorRequestsOf(cubit)),
      header_(new SensorsHeader(cubit, this)), lifecycle_(new AppLifecycleListener(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(PlainDivider::create(QColor::fromRgba(AppColors::lightGrey), this));

    // Only the list scrolls; the header and the divider stay fixed above it.
    auto* scroll = new QScrollArea(this);
    // Resizable, so the list widget takes the viewport's width and the layout's stretch factors
    // can share its spare height.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAccessibleName(AppTexts::yourSensors());
    auto* list = new QWidget(scroll);
    auto* listColumn = new QVBoxLayout(list);
    const int padding = AppThemeExt::scaled(this, 16);
    listColumn->setContentsMargins(padding, padding, padding, padding);
    listColumn->setSpacing(AppThemeExt::scaled(this, 12));
    listColumn->addWidget(titleArea());
    cards_ = new PlainRowList(list);
    cards_->setFocusHome(scroll);
    cards_->setSpacing(AppThemeExt::scaled(this, 12));
    listColumn->addWidget(cards_);
    // The message and the trailing stretch both have factor 1, so a shown message gets half of the
    // spare height. A hidden message takes no space, and the stretch then keeps the cards at the
    // top.
    listColumn->addWidget(noSensorsArea(), 1);
    listColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // Every emitted state goes through render, which drops one equal to the last state drawn.
    connect(&cubit_, &CubitBase::stateChanged, this, &SensorsPage::render);
    // Pause and resume are only logged and forwarded; the page keeps no lifecycle state of its
    // own.
    connect(lifecycle_, &AppLifecycleListener::paused, this, [this] {
        sensorsPageLog.fine(QStringLiteral("app paused"));
        cubit_.appPaused();
    });
    connect(lifecycle_, &AppLifecycleListener::resumed, this, [this] {
        sensorsPageLog.fine(QStringLiteral("app resumed"));
        cubit_.appResumed();
    });
    // First draw from the cubit's current state, so the page is complete before any signal
    // arrives.
    render();
}

QWidget* SensorsPage::titleArea()
{
    auto* area = new QWidget(this);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout();
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(
        PlainLabel::create(AppTexts::yourSensors(), {.size = 24, .weight = 500, .colour = AppColors::black}, area));
    // The button is hidden while a scan runs (see render), so a tap can only start a scan when
    // none is shown as running.
    scan_ = PlainIconButton::create([this] { cubit_.scanRequested(); },
                                    ScreenIcons::scan(QColor::fromRgba(AppColors::primary)), 24, area);
    scan_->setObjectName(QStringLiteral("scanButton"));
    scan_->setAccessibleName(OwnTexts::scan());
    // StrongFocus lets keyboard users tab to it, and showCards puts it at the head of the tab
    // chain.
    scan_->setFocusPolicy(Qt::StrongFocus);
    titleRow->addWidget(scan_);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    texts->addWidget(PlainLabel::create(AppTexts::syncSensors(),
                                        {.size = 14, .weight = 400, .colour = AppColors::secondaryText}, area));
    row->addLayout(texts, 1);
    logo_ = new QLabel(area);
    logo_->setObjectName(QStringLiteral("customLogo"));
    // Stays hidden until render loads a pixmap that is not null.
    logo_->hide();
    row->addWidget(logo_, 0, Qt::AlignRight | Qt::AlignVCenter);
    return area;
}

QWidget* SensorsPage::noSensorsArea()
{
    noSensors_ = new QWidget(this);
    noSensors_->setObjectName(QStringLiteral("noSensors"));
    auto* column = new QVBoxLayout(noSensors_);
    column->addStretch(1);
    auto* title =
        PlainLabel::create(AppTexts::noSensors(), {.size = 20, .weight = 500, .colour = AppColors::dark}, noSensors_);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    const int side = AppThemeExt::scaled(this, 160);
    auto* circle = new QWidget(noSensors_);
    circle->setObjectName(QStringLiteral("pictureCircle"));
    circle->setAttribute(Qt::WA_StyledBackground);
    circle->setFixedSize(side, side);
    // The radius is half the side, so the square draws as a circle: a scaled side of 160 gives a
    // radius of 80.
    circle->setStyleSheet(QStringLiteral("#pictureCircle { background: %1; border-radius: %2px; }")
                              .arg(QColor::fromRgba(AppColors::white).name())
                              .arg(side / 2));
    auto* picture = new QVBoxLayout(circle);
    // Drawn: the app ships no raster pictures.
    picture->addWidget(PlainIcon::create(ScreenIcons::sensors(QColor::fromRgba(AppColors::primary)), 96, circle), 0,
                       Qt::AlignCenter);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    auto* hint = PlainLabel::create(AppTexts::connectToUsb(),
                                    {.size = 16, .weight = 400, .colour = AppColors::secondaryText}, noSensors_);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addStretch(1);
    // Hidden until render finds no sensors after the initial scan time.
    noSensors_->hide();
    return noSensors_;
}

QList<SensorCard*> SensorsPage::cards() const
{
    QList<SensorCard*> cards;
    // Every row comes from the create callback in showCards, which makes SensorCard objects, so
    // the static_cast holds.
    for (QWidget* row : cards_->rows())
        cards << static_cast<SensorCard*>(row);
    return cards;
}

void SensorsPage::render()
{
    const SensorsState& state = cubit_.state();
    // rendered_ is empty before the first call, so the first state is always drawn.
    if (rendered_ == state)
        return;
    sensorsPageLog.info(QStringLiteral("rebuild state=") + state.toString());
    header_->render(state);
    scan_->setVisible(!state.isScanning);
    // The logo file is read and scaled only on the first render or when its path changes, not on
    // every state.
    if (!rendered_ || rendered_->customLogoPath != state.customLogoPath) {
        const int side = AppThemeExt::scaled(this, 64);
        // A missing path and an unreadable file both give a null pixmap, which hides the label.
        const QPixmap logo = state.customLogoPath ? QPixmap(*state.customLogoPath) : QPixmap();
        logo_->setPixmap(logo.isNull() ? QPixmap()
                                       : logo.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        logo_->setVisible(!logo.isNull());
    }
    // Connected unassigned sensors come first, then the assigned ones; SensorsState sorts each
    // group newest first.
    const QList<Sensor> sensors = state.liveUnassignedSensors() + state.visibleAssignedSensors();
    showCards(sensors);
    // The message waits for initialScanTimeElapsed, so the page does not claim there are no
    // sensors before the first scan has had its time.
    noSensors_->setVisible(sensors.isEmpty() && state.initialScanTimeElapsed);
    // Stored only after drawing, so the next comparison is against what is on screen.
    rendered_ = state;
}

// Cards are kept and rendered again, so a focused control stays on its sensor.
void SensorsPage::showCards(const QList<Sensor>& sensors)
{
    // One clock reading and one firmware copy serve every card in this pass, so all cards render
    // against the same moment.
    const QDateTime now = clock_.now();
    const std::optional<FirmwareInfo> firmwareInfo = cubit_.state().firmwareInfo;
    PlainRows::set(
        cards_, sensors, &SensorLists::addressKey,
        [this, &firmwareInfo, now](const Sensor& sensor) {
            auto* card = new SensorCard(requests_, cards_);
            card->render(sensor, firmwareInfo, now);
            return card;
        },
        [&firmwareInfo, now](QWidget* card, const Sensor& sensor) {
            static_cast<SensorCard*>(card)->render(sensor, firmwareInfo, now);
        });
    // New cards would otherwise come last in the tab order, whatever their place on screen.
    PlainTabOrder::chain(QList<QWidget*>{scan_} + cards_->controls());
}
