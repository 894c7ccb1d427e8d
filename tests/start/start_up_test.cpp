/*
 * Runs whole starts through AppEntry. The death test makes initialisation fail by putting a
 * regular file where the data directory must be created, then checks in a child process that the
 * failure window shows, is closed by an event filter, and that the process then ends with a
 * non-zero status. The other test checks that a normal start registers each entry once, in a fixed
 * order, and shows the main window at its set sizes.
 */
#include "start/app_entry.h"
#include "start/start_up_failure_window.h"

#include "features/common/data/local/app_info_store.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/log_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>

#include "support/qt_printers.h"
#include "support/start_up_environment.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

// Plays the user who reads the start-up failure window and closes it; says on stderr which
// window it closed.
class FailureWindowReader final : public QObject
{
public:
    // Always returns false, so the filter only watches: the box and every other object still
    // receive all their events.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QMessageBox*>(watched);
        if (event->type() == QEvent::Show && window && window->objectName() == StartUpFailureWindow::name) {
            std::fprintf(stderr, "failure window: %s\n", window->windowTitle().toUtf8().constData());
            // Queued, so reject runs later from the event loop rather than inside the filter while
            // the Show event is still being delivered.
            QMetaObject::invokeMethod(window, &QMessageBox::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

TEST(StartUpDeathTest, AFailingInitShowsAWindowAndEndsTheProcessWithNonZeroStatusOnceItIsClosed)
{
    QTemporaryDir dir;
    // A regular file where the application-support directory must be created.
    const QString blocker = dir.filePath("blocker");
    // With XDG_DATA_HOME pointing at this plain file, any directory the app tries to create
    // beneath it cannot be made.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // EXPECT_EXIT runs the block in a child process, so the environment change and the Qt objects
    // stay out of the test process. std::_Exit ends the child at once with 0 or 3 from the event
    // loop's result. The predicate accepts only a normal exit with a non-zero status, and the
    // pattern needs the directory error on stderr before the line FailureWindowReader prints.
    EXPECT_EXIT(
        {
            qputenv("XDG_DATA_HOME", blocker.toUtf8());
            QMainWindow window;
            AppEntry entry(window);
            FailureWindowReader reader;
            qApp->installEventFilter(&reader);
            entry.start();
            std::_Exit(QCoreApplication::exec() == 0 ? 0 : 3);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
        "Cannot create the application-support directory.*failure window: Tavrick Sync could not start");
}

namespace
{

// The fixed start-up order of every registered entry.
const QStringList fixedOrder = {"AppInfoStore",
                                "FireService",
                                "CrashService",
                                "FileStorageService",
                                "LogService",
                                "SecureStore",
                                "LocalStore",
                                "LegacyLocalStore",
                                "RouteObserver",
                                "AppMessenger",
                                "AppNavigator",
                                "LauncherService",
                                "PickerService",
                                "AutoUpdateService",
                                "WindowService",
                                "ProtocolService",
                                "DeviceService",
                                "PermissionService",
                                "RemoteConfigService",
                                "OnlineService",
                                "SignOut",
                                "RemoteDataStore",
                                "FirebaseStore",
                                "SaveAssignmentsToCloud",
                                "SyncAssignments",
                                "SaveAssignment",
                                "DeleteAssignment",
                                "ExportAssignments",
                                "ImportAssignments",
                                "SignIn",
                                "UploadFile",
                                "DeleteOldUploads",
                                "SyncUpload",
                                "AppCubit"};

} // namespace

TEST(StartUp, RegistersEachServiceOnceInTheFixedOrderAndShowsTheWindow)
{
    StartUpEnvironment environment;
    QMainWindow window;
    AppEntry entry(window);
    entry.start();
    // The local store's init talks to the keychain over D-Bus before the later rows are created.
    QDeadlineTimer deadline(10000);
    // Polls in 10 ms slices for up to ten seconds and stops as soon as the window shows; if the
    // deadline passes first, the expectations below report it.
    while (!window.isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // registeredNames lists entries in registration order, so comparing the whole list checks the
    // order and that no name is missing or repeated.
    EXPECT_EQ(entry.registry().registeredNames(), fixedOrder);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(750, 600));
    EXPECT_EQ(window.minimumSize(), QSize(320, 400));
}
