/*
 * Tests crash handling: the decisions the release handler makes from an error's text, the JSON
 * reports CrashReporter writes, the debug handler's console output, and CrashService's
 * process-wide hooks. The handlers take their exit or console callback from the test, so outcomes
 * are recorded rather than acted on. reportsIn reads back every report file written to a
 * directory. The CrashService tests install the real hooks, so each runs in a child process
 * through EXPECT_EXIT and leaves its reports in a fixed directory that the parent reads
 * afterwards.
 */
#include "services/generic/crash/crash_reporter.h"
#include "services/generic/crash/crash_rules.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/crash/uncaught_error_handler_debug.h"
#include "services/generic/crash/uncaught_error_handler_release.h"

#include "support/run_task.h"

#include <QCoroTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

// Parses each .json file in name order. A file that is not valid JSON adds an empty object, so the
// count still reflects the files written.
QList<QJsonObject> reportsIn(const QString& dir)
{
    QList<QJsonObject> reports;
    for (const QFileInfo& info : QDir(dir).entryInfoList({"*.json"}, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        file.open(QIODevice::ReadOnly);
        reports << QJsonDocument::fromJson(file.readAll()).object();
    }
    return reports;
}

// The expected handling of one error text: whether a report is written, whether it is marked
// fatal, and whether the exit callback runs.
struct Outcome {
    const char* name;
    QString error;
    bool reported;
    bool fatal;
    bool exits;
};

// Death tests re-run the test body in a child process, so the directory both see must have a
// fixed name (a QTemporaryDir would differ in the child).
QString freshDirectory(const char* name)
{
    // Removed first, so reports left by an earlier run are not counted.
    const QString path = QDir::tempPath() + "/tavrick-death-test-" + name;
    QDir(path).removeRecursively();
    return path;
}

} // namespace

TEST(CrashRules, DecideReportAndExitByTheErrorText)
{
    // A text on both lists writes nothing. Do-not-kill texts, matched regardless of letter case,
    // are reported but survive, and "Bad state" also survives. Only a text on neither list is
    // fatal and exits with status 10.
    const Outcome cases[] = {
        {"both lists", "PlatformException(-1009, The Internet connection appears to be offline.)", false, false, false},
        {"do-not-kill only", "HttpException: Connection closed", true, false, false},
        {"do-not-kill in other case", "socketexception: FAILED HOST LOOKUP: 'x'", true, false, false},
        {"bad state", "Bad state: Stream has already been listened to.", true, false, false},
        {"neither", "Null check operator used on a null value", true, true, true},
    };
    for (const Outcome& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        CrashReporter reporter(dir.path());
        reporter.setCollectionEnabled(true);
        std::optional<int> exitStatus;
        // The exit callback only records the status, so the test process keeps running.
        UncaughtErrorHandlerRelease handler(reporter, [&](int status) { exitStatus = status; });

        handler.handleAppError(c.error, "#0 main");

        const QList<QJsonObject> reports = reportsIn(dir.path());
        ASSERT_EQ(reports.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(reports[0]["error"].toString(), c.error);
            EXPECT_EQ(reports[0]["fatal"].toBool(), c.fatal);
        }
        EXPECT_EQ(exitStatus, c.exits ? std::optional<int>(10) : std::nullopt);
    }
}

TEST(CrashReporter, ReportsCarryRecentLogLinesUserIdAndArePrivate)
{
    QTemporaryDir dir;
    // The second argument caps the kept log lines: after three lines, only the last two appear in
    // the report.
    CrashReporter reporter(dir.path() + "/crash-reports", 2);
    reporter.setCollectionEnabled(true);
    UncaughtErrorHandlerRelease handler(reporter, [](int) {});
    handler.log("line 1");
    handler.log("line 2");
    handler.log("line 3");
    // A missing user ID is written as an empty string.
    handler.setUserId(std::nullopt);
    handler.reportUnexpectedError("PlatformException(-1, unknown error", "stack", "while refreshing");

    const QList<QJsonObject> reports = reportsIn(dir.path() + "/crash-reports");
    ASSERT_EQ(reports.size(), 1);
    // An unexpected error is reported even when its text is on the do-not-report list.
    EXPECT_FALSE(reports[0]["fatal"].toBool());
    EXPECT_EQ(reports[0]["reason"].toString(), "while refreshing");
    EXPECT_EQ(reports[0]["userId"].toString(), "");
    EXPECT_EQ(reports[0]["recentLog"].toVariant().toStringList(), (QStringList{"line 2", "line 3"}));
    struct stat info {
    };
    const QString file = QDir(dir.path() + "/crash-reports").entryInfoList({"*.json"})[0].filePath();
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    // Only the owner may read or write a report.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(CrashReporter, AFailingReportDoesNotThrow)
{
    QTemporaryFile blocker;
    ASSERT_TRUE(blocker.open());
    // The report directory would lie below a regular file, so it can never be created, and report
    // must still not throw.
    CrashReporter reporter(blocker.fileName() + "/crash-reports");
    reporter.setCollectionEnabled(true);
    EXPECT_NO_THROW(reporter.report({"boom", "", true, ""}));
}

TEST(UncaughtErrorHandlerDebug, WritesToTheConsoleAndNeverExits)
{
    QStringList console;
    // Everything goes to the console callback, and there is no exit callback to call.
    UncaughtErrorHandlerDebug handler([&](const QString& entry) { console << entry; });
    handler.handleAppError("Kaputt", "#0 worker");
    handler.handleAppError("HttpException: closed", "#0 worker");
    handler.reportUnexpectedError("Odd", "#1 stack", "reason not shown");
    handler.setUserId(QStringLiteral("u1"));
    handler.log("a line");
    // A killable error adds the would-be-killed line and a do-not-kill one does not. The
    // unexpected error's stack follows as its own entry, while its reason is left out.
    EXPECT_EQ(console, (QStringList{"BOOOOM! Zoned error! [Kaputt]\n#0 worker",
                                    "The app would be killed right now if in release mode",
                                    "BOOOOM! Zoned error! [HttpException: closed]\n#0 worker",
                                    "BOOOOM! Would have reported unexpected error if it was release mode [Odd]",
                                    "#1 stack", "Set user id u1", "a line"}));
}

// The real hooks end the real process, so these run in a child.
TEST(CrashServiceDeathTest, AnErrorThrownInATimerSlotExitsWithStatus10AfterTheReport)
{
    const QString reports = freshDirectory("timer-slot");
    // The block runs in a child process, and std::_Exit ends that child at once with the handler's
    // status.
    EXPECT_EXIT(
        {
            CrashService crash(std::make_unique<CrashReporter>(reports), [](int status) { std::_Exit(status); });
            runTask(crash.init());
            QTimer::singleShot(0, [] { throw std::runtime_error("Null check operator used on a null value"); });
            QCoreApplication::exec();
        },
        ::testing::ExitedWithCode(10), "");
    // Read in the parent: the report must already have been written when the child exited with 10.
    const QList<QJsonObject> written = reportsIn(reports);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0]["error"].toString(), "Null check operator used on a null value");
    EXPECT_TRUE(written[0]["fatal"].toBool());
}

TEST(CrashServiceDeathTest, ASurvivableErrorFromADetachedTaskKeepsTheProcessRunning)
{
    const QString reports = freshDirectory("detached-task");
    // The thrown text is on the do-not-kill list, so the child must reach the 50 ms timer and exit
    // with 0; an exit with 10 would mean the error was treated as fatal.
    EXPECT_EXIT(
        {
            CrashService crash(std::make_unique<CrashReporter>(reports), [](int status) { std::_Exit(status); });
            runTask(crash.init());
            spawn([]() -> QCoro::Task<> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                throw std::runtime_error("SocketException: Connection reset by peer");
            }());
            QTimer::singleShot(50, [] { std::_Exit(0); });
            QCoreApplication::exec();
        },
        ::testing::ExitedWithCode(0), "");
    // Surviving does not mean staying silent: the error is still reported once.
    EXPECT_EQ(reportsIn(reports).size(), 1);
}
