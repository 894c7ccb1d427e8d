#pragma once

#include "features/common/utils/cubit.h"
#include "features/main/models/sensor.h"
#include "features/main/pages/assign_athlete/assign_athlete_state.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppMessenger;
class AppNavigator;
class LocalStore;
class SaveAssignment;

// State holder of the assign-athlete screen: searching and choosing an athlete, confirming the
// move of one already on another sensor, and storing the assignment. UI thread; owned by the
// "AssignAthlete" route.
class AssignAthleteCubit final : public Cubit<AssignAthleteState>
{
    Q_OBJECT
public:
    // What the screen needs of the main page below it.
    struct MainPageLink {
        // Fetches the athletes again; completes when they are stored (or the failure was shown).
        std::function<QCoro::Task<>()> refreshAthletes;
        // Tells the sensors tab that the sensor now has its athlete.
        std::function<void(const Sensor&)> sensorAssignmentUpdated;
    };

    struct Services {
        LocalStore& localStore;
        AppNavigator& navigator;
        AppMessenger& messenger;
        SaveAssignment& saveAssignment;
        MainPageLink mainPage;
    };

    // Assigns an athlete to `sensor`.
    AssignAthleteCubit(Services services, Sensor sensor, QObject* parent = nullptr);

    void queryChanged(const QString& query);
    // Selects the athlete; one already assigned to a sensor is selected only after "Yes", and
    // then leaves that sensor when it is assigned here.
    void athleteSelected(const Athlete& athlete);
    // Stores the assignment (with the move "Yes" agreed to, as one change), closes the screen,
    // then tells the sensors tab. A second request while one runs is ignored. A store that cannot
    // keep it shows the generic message and the screen stays.
    QCoro::Task<> assignRequested();
    // Fetches the athletes again; ends normally also when the fetch failed.
    QCoro::Task<> refreshRequested();

private:
    // An athlete "Yes" agreed to take from another sensor.
    struct Move {
        QString athleteId;
        QString fromSensor;
    };

    LocalStore& localStore_;
    AppNavigator& navigator_;
    AppMessenger& messenger_;
    SaveAssignment& saveAssignment_;
    MainPageLink mainPage_;
    std::optional<Move> move_;
    bool assigning_ = false;
};
