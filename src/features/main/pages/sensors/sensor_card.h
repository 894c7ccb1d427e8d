#pragma once

#include "features/main/models/firmware_info.h"
#include "features/main/models/sensor.h"
#include "features/main/pages/sensors/sensor_card_look.h"
#include "features/main/pages/sensors/sensor_requests.h"

#include <QAbstractButton>
#include <QDateTime>

#include <optional>

class MoreButton;
class QLabel;
class QProgressBar;
class SensorActionArea;

// One sensor on the sensors tab: a white card with a stripe in the status colour, the action
// area, the title (the athlete, or the sensor when unassigned), the status line, the note that a
// firmware update is available, the more button and, while a download of known length runs, its
// progress. The card itself asks for the firmware update when one is available. Rendered again
// for each state; keeps its widgets.
class SensorCard final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SensorCard(SensorRequests requests, QWidget* parent = nullptr);

    void render(const Sensor& sensor, const std::optional<FirmwareInfo>& kept, const QDateTime& now);

    const Sensor& sensor() const { return sensor_; }
    QColor statusColour() const { return colour_; }
    bool offersFirmwareUpdate() const { return updateAvailable_; }
    SensorActionArea* actionArea() const { return action_; }
    MoreButton* moreButton() const { return more_; }
    QString title() const;
    QString statusLine() const;
    // The filled share of the progress bar, none while it is hidden.
    std::optional<double> progress() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onActionArea();

    SensorRequests requests_;
    Sensor sensor_;
    SensorCardLook::Tap tap_ = SensorCardLook::Tap::none;
    QColor colour_;
    bool updateAvailable_ = false;
    SensorActionArea* action_;
    QLabel* title_;
    QLabel* name_;
    QLabel* status_;
    QLabel* update_;
    MoreButton* more_;
    QProgressBar* progress_;
};
