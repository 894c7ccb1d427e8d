#pragma once

#include "features/main/pages/sensors/sensor_requests.h"
#include "features/main/pages/sensors/sensors_overlays.h"
#include "features/main/pages/sensors/sensors_state.h"

#include <QWidget>

#include <optional>

class AppLifecycleListener;
class Clock;
class PlainRowList;
class QLabel;
class QToolButton;
class SensorCard;
class SensorsCubit;
class SensorsHeader;

// The sensors tab: the header (banner, activity, firmware, auto-run), then a scrolling list with
// "Your sensors" and its scan button, one card per connected unassigned sensor, then one per shown
// assigned sensor, and, once the first scan had its grace time, the message that no sensor was
// found. Draws the state of its SensorsCubit, turns every tap into one of its requests and tells
// it when the app turns inactive and active again.
// UI thread; one per main page.
class SensorsPage final : public QWidget
{
    Q_OBJECT
public:
    SensorsPage(SensorsCubit& cubit, Clock& clock, QWidget* parent = nullptr);

    // The sensor sheet and the inactivity dialog of the tab's state holder.
    static SensorsOverlays overlays();

    SensorsHeader* header() const { return header_; }
    QToolButton* scanButton() const { return scan_; }
    // The cards shown now, in list order.
    QList<SensorCard*> cards() const;
    QWidget* noSensorsMessage() const { return noSensors_; }
    AppLifecycleListener* lifecycle() const { return lifecycle_; }

private:
    void render();
    QWidget* titleArea();
    QWidget* noSensorsArea();
    void showCards(const QList<Sensor>& sensors);

    SensorsCubit& cubit_;
    Clock& clock_;
    SensorRequests requests_;
    SensorsHeader* header_;
    AppLifecycleListener* lifecycle_;
    QToolButton* scan_ = nullptr;
    QLabel* logo_ = nullptr;
    // One card per sensor, keyed by its name, bus and address (names may clean alike): a card (and a
    // focus on it) follows its sensor through the list; the focus of a card that goes moves to the
    // list, never to another sensor's card.
    PlainRowList* cards_ = nullptr;
    QWidget* noSensors_ = nullptr;
    std::optional<SensorsState> rendered_;
};

// The requests of cards and sheets, made on `cubit`.
SensorRequests sensorRequestsOf(SensorsCubit& cubit);
