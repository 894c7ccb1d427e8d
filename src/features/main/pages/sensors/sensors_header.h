#pragma once

#include "features/common/ui/semi_custom/plain_dropdown.h"
#include "features/main/models/autorun_action.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class SensorsCubit;
struct SensorsState;

// The fixed top of the sensors tab: the new-version banner with "Update", then the current
// activity and auto-run drop-downs and the firmware version of the kept package. A render that
// changes nothing a drop-down shows leaves it alone, so an open menu stays open.
class SensorsHeader final : public QWidget
{
    Q_OBJECT
public:
    explicit SensorsHeader(SensorsCubit& cubit, QWidget* parent = nullptr);
    void render(const SensorsState& state);

    QWidget* banner() const { return banner_; }
    QPushButton* updateButton() const { return update_; }
    PlainDropdown<QString>* activities() const { return activities_; }
    PlainDropdown<AutorunAction>* autorunActions() const { return autorunActions_; }
    QLabel* firmwareVersion() const { return firmwareVersion_; }

private:
    QWidget* banner_;
    QPushButton* update_;
    PlainDropdown<QString>* activities_;
    QLabel* firmwareVersion_;
    PlainDropdown<AutorunAction>* autorunActions_;
    QList<PlainDropdownItem<QString>> shownActivities_;
};
