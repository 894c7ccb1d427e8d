/*
 * Tests DevCubit's firmware loading, its two preference switches and its log export against the
 * ScreenServices fixture. The name test sets out how a version is read from a package file name.
 * The loading tests place a file for the fixture's open dialog to return, run
 * loadFirmwareRequested, and then check the copy in app-support storage, the stored FirmwareInfo,
 * the snackbar text and any warning logged. The switch tests check that each toggle updates the
 * state, AppInfoStore and LogService, and that a full disk only keeps the change from being
 * stored.
 */
#include "features/main/pages/dev/dev_cubit.h"

#include "features/common/data/local/app_info_store.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/dev/dev_route.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/log_service.h"
#include "support/file_contents.h"
#include "support/full_disk.h"
#include "support/log_capture.h"
#include "support/picker_failures.h"
#include "support/record_printers.h"
#include "support/run_task.h"
#include "support/screen_services.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

TEST(FirmwareFileNames, VersionIsTheSecondDashPieceWithDots)
{
    const QList<std::pair<const char*, const char*>> cases = {
        {"appTavrick-0_16_1.zip", "0.16.1"},
        {"fw-1_2_3-beta.zip", "1.2.3"},
        {"fw-2_0.tar.zip", "2.0"},
        {"fw-.zip", ""},
    };
    for (const auto& [name, version] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DevCubit::firmwareVersionFromFileName(QString::fromUtf8(name)), QString::fromUtf8(version));
    }
    // With no '-' before the first dot, it throws invalid_argument; in "firmware.v-1.zip" the dash
    // comes after the first dot.
    EXPECT_THROW(DevCubit::firmwareVersionFromFileName(QStringLiteral("firmware.zip")), std::invalid_argument);
    EXPECT_THROW(DevCubit::firmwareVersionFromFileName(QStringLiteral("firmware.v-1.zip")), std::invalid_argument)
        << "only the name up to its first dot counts";
}

class DevCubitTest : public testing::Test
{
protected:
    // Reads the FirmwareInfo the store currently holds.
    std::optional<FirmwareInfo> kept() const { return services.store().getFirmwareInfo(); }
    static QByteArray package()
    {
        // Reads a real package from the test data directory named by an environment variable.
        return readFile(qEnvironmentVariable("TAVRICK_TEST_SOURCE_DIR") + QStringLiteral("/data/dfu_package.zip"));
    }

    ScreenServices services;
};

TEST_F(DevCubitTest, LoadsAPickedPackageAndAnnouncesItsVersionButRefusesAnythingElse)
{
    // An empty read would make the accepted cases fail for the wrong reason, so it stops the test
    // up front.
    ASSERT_FALSE(package().isEmpty());
    const FirmwareInfo before{QStringLiteral("0.9.0"), QStringLiteral("fw-0_9_0.zip")};
    struct Case {
        const char* fileName;
        QByteArray bytes;
        std::optional<const char*> version; // none: refused
        QString message;
    };
    // A name without a version still loads, reported as "unknown". Plain text and the zip read
    // from the app resources are both refused.
    const QList<Case> cases{
        {"appTavrick-0_16_1.zip", package(), "0.16.1", "info: Successfully loaded firmware with version 0.16.1"},
        {"firmware.zip", package(), "unknown", "info: Successfully loaded firmware with version unknown"},
        {"fw-1_0_0.zip", "not a zip at all", std::nullopt, "error: fw-1_0_0.zip is not a firmware package"},
        {"fw-2_0_0.zip", readFile(QStringLiteral(":/assets/firmware/appTavrick-0_16_1.zip")), std::nullopt,
         "error: fw-2_0_0.zip is not a firmware package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        // Clears messages and restores the earlier firmware info, so each case starts the same
        // way.
        services.messengerHost.requests.clear();
        services.store().saveFirmwareInfo(before);
        const QString name = QString::fromUtf8(c.fileName);
        // Writes the file outside app storage and makes the next open dialog return it.
        services.pickNext(services.writeOutside(name, c.bytes));
        LogCapture logs;
        DevCubit cubit(devServices(*services.registry));

        runTask(cubit.loadFirmwareRequested());
        // The copy in app-support storage exists exactly when the package was accepted.
        EXPECT_EQ(QFile::exists(services.files().appSupportFile(name)), c.version.has_value());
        if (c.version) {
            EXPECT_EQ(readFile(services.files().appSupportFile(name)), c.bytes);
            EXPECT_EQ(kept(), (FirmwareInfo{QString::fromUtf8(*c.version), name}));
        } else {
            EXPECT_EQ(kept(), before) << "the kept package stays";
        }
        EXPECT_EQ(services.messages(), QStringList{c.message});
        const bool warned = logs.lines(QStringLiteral("DevCubit"))
                                .contains(QStringLiteral("DevCubit WARNING Failed to extract firmware version from "
                                                         "file name firmware.zip: the name has no \"-\" before the "
                                                         "version"));
        // The warning is logged only for the case whose version falls back to "unknown".
        EXPECT_EQ(warned, c.version && QByteArray(*c.version) == "unknown");
        EXPECT_EQ(cubit.state(), DevState{}) << "loading does not change the switches";
    }
}

// Picking the file that already is the kept copy must not damage it; its bytes and the version
// read from its name stay.
TEST_F(DevCubitTest, PickingTheKeptCopyItselfKeepsItIntact)
{
    const QString kept = services.files().appSupportFile(QStringLiteral("fw-1_2_3.zip"));
    writeFile(kept, package());
    services.pickNext(kept);
    DevCubit cubit(devServices(*services.registry));

    runTask(cubit.loadFirmwareRequested());
    EXPECT_EQ(readFile(kept), package());
    EXPECT_EQ(this->kept(), (FirmwareInfo{QStringLiteral("1.2.3"), QStringLiteral("fw-1_2_3.zip")}));
    EXPECT_EQ(services.messages(), QStringList{"info: Successfully loaded firmware with version 1.2.3"});
}

TEST_F(DevCubitTest, NothingIsKeptWhenPickingOrCopyingFails)
{
    const QString missing = services.home.filePath(QStringLiteral("gone-1_0.zip"));
    // Each case sets the open dialog's answer and the messages it must produce.
    for (const PickerFailure& c : pickerFailures(missing)) {
        SCOPED_TRACE(c.name);
        services.messengerHost.requests.clear();
        services.dialogs->openAnswer = c.answer;
        DevCubit cubit(devServices(*services.registry));

        runTask(cubit.loadFirmwareRequested());
        EXPECT_EQ(kept(), std::nullopt);
        EXPECT_EQ(services.messages(), c.messages);
        // Every message shown for a failure carries non-empty details.
        for (const SnackBarRequest& request : services.messengerHost.requests)
            EXPECT_TRUE(request.details.has_value() && !request.details->isEmpty()) << "details explain the failure";
    }
    // After all cases, no copy of the missing file has appeared.
    EXPECT_FALSE(QFile::exists(services.files().appSupportFile(QStringLiteral("gone-1_0.zip"))));
}

TEST_F(DevCubitTest, SwitchesFollowAndStoreThePreferences)
{
    auto& appInfo = services.registry->get<AppInfoStore>();
    auto& logService = services.registry->get<LogService>();
    DevCubit cubit(devServices(*services.registry));
    // By default log tracking is off and erasing sensor data is on.
    EXPECT_EQ(cubit.state(), (DevState{false, true})) << "the defaults of both preferences";

    cubit.trackLogsChanged();
    EXPECT_EQ(cubit.state(), (DevState{true, true}));
    EXPECT_TRUE(appInfo.trackLogsInFile());
    EXPECT_TRUE(logService.trackLogsInFile());

    cubit.eraseSensorDataChanged();
    EXPECT_EQ(cubit.state(), (DevState{true, false}));
    EXPECT_FALSE(appInfo.eraseSensorData());

    // A new screen starts from what was stored.
    EXPECT_EQ(DevCubit(devServices(*services.registry)).state(), (DevState{true, false}));

    // Toggling again turns tracking off in both the store and the log service.
    cubit.trackLogsChanged();
    EXPECT_FALSE(appInfo.trackLogsInFile());
    EXPECT_FALSE(logService.trackLogsInFile());
}

TEST_F(DevCubitTest, SwitchesThatCannotBeStoredShowTheGenericMessageAndHoldForThisSession)
{
    auto& appInfo = services.registry->get<AppInfoStore>();
    auto& logService = services.registry->get<LogService>();
    DevCubit cubit(devServices(*services.registry));
    {
        // Both toggles fail to store here, and each shows the generic message once.
        FullDisk full;
        cubit.trackLogsChanged();
        cubit.eraseSensorDataChanged();
    }
    EXPECT_EQ(cubit.state(), (DevState{true, false}));
    EXPECT_TRUE(logService.trackLogsInFile());
    // The store still answers with the toggled value for the rest of the session.
    EXPECT_FALSE(appInfo.eraseSensorData()) << "the next download reads the switch as shown";
    EXPECT_EQ(services.messages(),
              QStringList(2, QStringLiteral("error: Something unexpected happened. Please try again.")));
}

TEST_F(DevCubitTest, OffersTheLogFileUnderATimeStampedName)
{
    DevCubit cubit(devServices(*services.registry));
    // Tracking is turned on first, so there is a log file to offer.
    cubit.trackLogsChanged();
    writeFile(services.files().appSupportFile(LogService::logFileName), "12:0:0.0 App: line\n");
    services.clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)));
    const QString target = services.home.filePath(QStringLiteral("saved.log"));
    services.dialogs->saveAnswer = target;

    runTask(cubit.sendLogsRequested());
    // The suggested name is a fixed prefix followed by the clock's current time as two-digit year,
    // month and day, then hours-minutes-seconds.
    EXPECT_EQ(services.dialogs->saveRequests, QStringList{"Tavrick_Sync_desktop_logs_240305_09-08-07.log"});
    EXPECT_EQ(readFile(target), QByteArray("12:0:0.0 App: line\n"));
}

} // namespace
