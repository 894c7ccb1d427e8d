/*
 * Runs the start-up sequence behind the splash screen and then picks the first page. `appStarted`
 * awaits `onAppStart`, which sets up locale, reachability and the sensor link. It then does the
 * work of a first run, or the migrations and firmware keeping of an upgrade, and keeps the
 * firmware package on every start. When `onAppStart` returns true, `decideWhatToDo` routes through
 * the navigator. Errors go through `failed`, which hands them to the fatal handler or shows them
 * as an Error state. `refreshRequested` repeats only the route decision. After each suspension the
 * coroutines check a `QPointer` to the cubit and stop once it is destroyed.
 */
#include "features/common/pages/splash/splash_cubit.h"

#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "features/common/pages/splash/start_up_services.h"
#include "features/common/utils/file_ext.h"
#include "services/generic/crash/crash_rules.h"
#include "services/generic/crash/error_hooks.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <QPointer>

namespace
{
const Logger splashLog("SplashCubit");
// Each migration applies when the stored version code is below its threshold.
constexpr int perUserKeysVersion = 213;
// From stored code 2100 both assignment thresholds apply and the assignments migration runs twice;
// from 2205 it runs once; from 2209 upward it does not run.
constexpr int assignmentsFormatVersion = 2200;
constexpr int assignmentsCloudVersion = 2209;
constexpr int firmwarePackageVersion = 2229;
} // namespace

// The navigator is held by reference and must outlive the cubit; the start-up services are moved
// in and owned; `onFatalError` may be empty.
SplashCubit::SplashCubit(Services services, QObject* parent)
    : Cubit(SplashState::initial(), parent), services_(std::move(services.startUp)), navigator_(services.navigator),
      onFatalError_(std::move(services.onFatalError))
{
}

SplashCubit::~SplashCubit() = default;

QCoro::Task<> SplashCubit::appStarted()
{
    // The cubit may be destroyed while the coroutine is suspended; `self` then reads null and
    // nothing is done on it.
    QPointer self(this);
    std::exception_ptr error;
    try {
        const bool started = co_await onAppStart();
        if (self && started)
            decideWhatToDo();
    } catch (...) {
        // The error is handled after the try block: once the cubit is gone there is no screen to
        // show it, so only the crash hooks get it.
        error = std::current_exception();
    }
    if (error)
        self ? self->failed(error) : ErrorHooks::handleAppError(error);
}

QCoro::Task<> SplashCubit::refreshRequested()
{
    // The route decision runs synchronously; the `co_return` only makes this a coroutine.
    try {
        decideWhatToDo();
    } catch (...) {
        failed(std::current_exception());
    }
    co_return;
}

void SplashCubit::failed(std::exception_ptr error)
{
    // The same description decides whether the error is fatal and becomes the detail shown on the
    // screen.
    const QString text = CrashRules::describe(error);
    // An error that ends the app is shown to the user before the crash rules act on it.
    if (onFatalError_ && CrashRules::shouldKillApp(text)) {
        onFatalError_(error);
        return;
    }
    // The app goes on: the screen must not stay a spinner without a way forward.
    ErrorHooks::handleAppError(error);
    safeEmit(SplashState{RefreshStates::Error{AppTexts::genericErrorMsg(), text}});
}

QCoro::Task<bool> SplashCubit::onAppStart()
{
    QPointer self(this);
    // Each awaited step is followed by a liveness check; returning false skips the route decision.
    co_await services_->initLocale();
    if (!self)
        co_return false;
    services_->startReachabilityMonitoring();
    co_await services_->initSensorLink();
    if (!self)
        co_return false;
    const AppInfo info = services_->appInfo();
    splashLog.fine(QStringLiteral("version code = ") + QString::number(info.currentVersionCode));

    bool firmwareSaved = false;
    if (info.isFirstTime) {
        splashLog.info(QStringLiteral("First time running the app"));
        // The version code is stored without waiting, so firmware keeping starts meanwhile.
        spawn(services_->saveAppInfo(info.currentVersionCode));
        co_await saveFirmwareLocally(true);
        if (!self)
            co_return false;
        firmwareSaved = true;
        services_->saveShownCloudAssignments();
        // Only logs the legacy data that was found.
        migrateLegacyDataIfNeeded();
    } else if (info.storedVersionCode < info.currentVersionCode) {
        splashLog.info(QStringLiteral("Old version code %1 replaced with %2")
                           .arg(info.storedVersionCode)
                           .arg(info.currentVersionCode));
        // The new code is stored before the migrations run, so the next start takes the cold-start
        // path even when a migration below stopped the sequence.
        co_await services_->saveAppInfo(info.currentVersionCode);
        if (self && info.storedVersionCode < perUserKeysVersion)
            co_await migrateBelow213();
        for (const int threshold : {assignmentsFormatVersion, assignmentsCloudVersion}) {
            if (self && info.storedVersionCode < threshold && !co_await migrateAssignmentsUpdated())
                co_return false;
        }
        // Marks the package as recorded so the final step below does not keep it again.
        if (self && info.storedVersionCode < firmwarePackageVersion) {
            co_await saveFirmwareLocally(true);
            firmwareSaved = true;
        }
    } else {
        splashLog.info(QStringLiteral("Just a basic cold start"));
    }
    // On every other start too: a real package installed since replaces the kept one, and a run
    // that ended between the first-run steps would otherwise leave the package unrecorded.
    if (self && !firmwareSaved)
        co_await saveFirmwareLocally(false);
    // True lets `appStarted` make the route decision.
    co_return true;
}

void SplashCubit::decideWhatToDo()
{
    // Without credentials the user logs in. A migrated user skips onboarding, which is then marked
    // as shown, so the next start takes the second branch.
    if (!services_->hasUserCredentials()) {
        navigator_.moveToLogIn();
    } else if (services_->shownOnboarding()) {
        navigator_.moveToMain();
    } else if (services_->migrated()) {
        services_->saveShownOnboarding();
        navigator_.moveToMain();
    } else {
        navigator_.moveToOnboarding();
    }
}

QCoro::Task<> SplashCubit::migrateBelow213()
{
    splashLog.info(QStringLiteral("Migrate below 213"));
    // Runs synchronously; whatever it throws reaches the catch in `appStarted`.
    services_->migrateBelow213();
    co_return;
}

QCoro::Task<bool> SplashCubit::migrateAssignmentsUpdated()
{
    QPointer self(this);
    std::optional<QString> failure;
    try {
        // Without a user there is nothing to migrate, and the sequence goes on.
        const std::optional<User> user = services_->user();
        if (!user)
            co_return true;
        splashLog.info(QStringLiteral("Migrating assignments for user ") + user->emailAddress);
        // Writes the stored assignments back. A `runtime_error` becomes the failure text and skips
        // the sync; other exceptions propagate to `appStarted`.
        services_->replaceAssignments(services_->assignments());
    } catch (const std::runtime_error& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The sync runs only after a successful replace; its result is the failure text, or none.
    if (!failure)
        failure = co_await services_->syncAssignments();
    // A cubit destroyed during the sync emits nothing and stops the sequence.
    if (!self)
        co_return false;
    if (!failure)
        co_return true;
    // A store that cannot keep the assignments (a full disk) changed nothing; Retry goes on.
    splashLog.warning(QStringLiteral("Failed to migrate the assignments: ") + *failure);
    safeEmit(SplashState{RefreshStates::Error{AppTexts::genericErrorMsg(), *failure}});
    co_return false;
}

void SplashCubit::migrateLegacyDataIfNeeded()
{
    splashLog.info(QStringLiteral("Here is the legacy data that we found: ") + services_->legacyData().toString());
}

QCoro::Task<> SplashCubit::saveFirmwareLocally(bool recordAgain)
{
    QPointer self(this);
    if (recordAgain)
        splashLog.info(QStringLiteral("Saving firmware locally"));
    const QString assetPath = QString::fromLatin1(firmwareAssetPath);
    // None when only the placeholder is at the asset path.
    const auto kept = co_await services_->keepFirmwarePackage(assetPath);
    if (!self)
        co_return;
    if (kept) {
        if (kept->written)
            splashLog.info(QStringLiteral("Took the firmware package ") + fileName(kept->path));
        // Records when asked to, when the package was newly written, or when nothing is recorded
        // yet; a cold start with an unchanged, recorded package writes nothing.
        if (recordAgain || kept->written || !services_->firmwareInfo())
            services_->saveFirmwareInfo(FirmwareInfo{QString::fromLatin1(firmwareVersion), fileName(kept->path)});
        co_return;
    }
    // Only the placeholder: no package is offered. A package a developer loaded by hand stays.
    if (const std::optional<FirmwareInfo> recorded = services_->firmwareInfo();
        recorded && recorded->fileName == fileName(assetPath)) {
        splashLog.info(QStringLiteral("No firmware package: none is offered"));
        services_->deleteFirmwareInfo();
    }
}
