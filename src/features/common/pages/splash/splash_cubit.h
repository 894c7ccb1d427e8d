#pragma once

#include "features/common/pages/splash/splash_state.h"
#include "features/common/utils/cubit.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>

class AppNavigator;
class StartUpServices;

// The state holder of the start-up screen. Runs the start-up sequence once per process (locale,
// reachability, sensor link, the work of a first run or the migrations of an upgrade) and then
// moves to log-in, onboarding or the main page. A step that fails ends the sequence without a
// route decision. An error the crash rules would end the app for goes to `FatalErrorHandler`
// (the window that tells the user, then the crash hooks); any other goes to the crash hooks and
// the screen shows it with a retry of the route decision. UI thread; owned by its route.
class SplashCubit final : public Cubit<SplashState>
{
public:
    using FatalErrorHandler = std::function<void(std::exception_ptr)>;

    // The firmware package's asset path and version. The app comes with a placeholder under this
    // path, which is no package; a real one in the external assets directory takes its place.
    static constexpr const char* firmwareAssetPath = "assets/firmware/appTavrick-0_16_1.zip";
    static constexpr const char* firmwareVersion = "0.16.1";

    struct Services {
        // The steps of the sequence (owned).
        std::unique_ptr<StartUpServices> startUp;
        AppNavigator& navigator;
        // Without it, every error takes the screen's own path.
        FatalErrorHandler onFatalError = {};
    };

    explicit SplashCubit(Services services, QObject* parent = nullptr);
    ~SplashCubit() override;

    // The sequence, then the route decision. Called once, by the root of the UI.
    QCoro::Task<> appStarted();
    // The route decision only: the retry of the screen.
    QCoro::Task<> refreshRequested();

private:
    // False when a step stopped the sequence and showed why (the route decision waits for Retry).
    QCoro::Task<bool> onAppStart();
    void decideWhatToDo();
    QCoro::Task<> migrateBelow213();
    // False when the store could not keep the assignments: the screen shows the generic message.
    QCoro::Task<bool> migrateAssignmentsUpdated();
    void migrateLegacyDataIfNeeded();
    // Keeps a real firmware package and records it: with `recordAgain`, also an unchanged one;
    // else only a package new to the app-support directory or not yet recorded. With only the
    // placeholder, forgets a recorded copy of it.
    QCoro::Task<> saveFirmwareLocally(bool recordAgain);
    void failed(std::exception_ptr error);

    std::unique_ptr<StartUpServices> services_;
    AppNavigator& navigator_;
    FatalErrorHandler onFatalError_;
};
