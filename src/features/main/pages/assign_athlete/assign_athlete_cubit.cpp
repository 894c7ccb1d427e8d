/*
 * Holds the assign-athlete screen's state, built once from the local store, and turns the screen's
 * events into new state copies. Choosing an athlete already on another sensor first asks through a
 * dialog and records the agreed move; assignRequested hands that move to the save use case only
 * for the same athlete, then pops the route and notifies the main page through copied callbacks.
 */
#include "features/main/pages/assign_athlete/assign_athlete_cubit.h"

#include "app/app_messenger.h"
#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "app/environment_failure.h"
#include "features/main/data/local/local_store.h"
#include "features/main/usecases/save_assignment.h"
#include "services/generic/logger.h"

#include <QPointer>

#include <algorithm>

// Assignments are read only here; a refresh later replaces the athletes but keeps these.
AssignAthleteCubit::AssignAthleteCubit(Services services, Sensor sensor, QObject* parent)
    : Cubit(AssignAthleteState(std::move(sensor), services.localStore.getAthletes(),
                               services.localStore.getAssignments()),
            parent),
      localStore_(services.localStore), navigator_(services.navigator), messenger_(services.messenger),
      saveAssignment_(services.saveAssignment), mainPage_(std::move(services.mainPage))
{
}

namespace
{

const Logger& assignAthleteLog()
{
    static const Logger logger(QStringLiteral("AssignAthleteCubit"));
    return logger;
}

} // namespace

void AssignAthleteCubit::queryChanged(const QString& query)
{
    // Trimmed, so "  ann " filters the same as "ann".
    safeEmit(state().withQuery(query.trimmed()));
}

void AssignAthleteCubit::athleteSelected(const Athlete& athlete)
{
    if (!state().isAssigned(athlete)) {
        safeEmit(state().withSelectedAthlete(athlete));
        return;
    }
    const QList<Assignment>& assignments = state().assignments();
    // The state's assigned ids come from these same assignments, so a match is always found.
    const auto other = std::find_if(assignments.begin(), assignments.end(),
                                    [&](const Assignment& a) { return a.athleteId == athlete.id; });
    const QString otherSensor = other->sensorName;
    navigator_.showSureDialog(AppTexts::alreadyAssigned(athlete.name(), otherSensor, state().sensor().name),
                              [self = QPointer(this), athlete, otherSensor] {
                                  // The dialog can answer after the screen has closed, so the move
                                  // is recorded only while the cubit lives.
                                  if (!self)
                                      return;
                                  self->move_ = Move{athlete.id, otherSensor};
                                  self->safeEmit(self->state().withSelectedAthlete(athlete));
                              });
}

QCoro::Task<> AssignAthleteCubit::assignRequested()
{
    // A second tap while the first is stored would close two routes and queue two syncs.
    if (assigning_ || !state().selectedAthlete())
        co_return;
    assigning_ = true;
    QPointer self(this);
    const Sensor sensor = state().sensor().withAthlete(state().selectedAthlete());
    const MainPageLink mainPage = mainPage_;
    const Assignment assignment{sensor.name, sensor.athlete->id, std::nullopt};
    // Agreeing to take athlete A and then picking B leaves B's assignment without a move.
    const std::optional<QString> movedFrom =
        move_ && move_->athleteId == assignment.athleteId ? std::optional(move_->fromSensor) : std::nullopt;
    bool stored = false;
    try {
        stored = co_await EnvironmentFailure::awaitShowingIfFailed(messenger_, assignAthleteLog(),
                                                                   QStringLiteral("Failed to store the assignment"),
                                                                   saveAssignment_.call(assignment, movedFrom));
    } catch (...) {
        // Cleared so a later tap can retry, then the exception goes on to the caller.
        if (self)
            assigning_ = false;
        throw;
    }
    if (!self)
        co_return;
    // The store failed: the screen stays and a new tap may try again. On success the flag stays
    // set while the screen closes.
    if (!stored) {
        assigning_ = false;
        co_return;
    }
    navigator_.pop();
    // The pop may have closed and destroyed this screen: only copies are used from here on.
    if (mainPage.sensorAssignmentUpdated)
        mainPage.sensorAssignmentUpdated(sensor);
}

QCoro::Task<> AssignAthleteCubit::refreshRequested()
{
    QPointer self(this);
    if (mainPage_.refreshAthletes)
        co_await mainPage_.refreshAthletes();
    if (!self)
        co_return;
    // The athletes are reread from the store whether or not the fetch succeeded.
    safeEmit(state().withAllAthletes(localStore_.getAthletes()));
}
