/*
 * Tests the log service with a fixture of real collaborators in a temporary folder: the app
 * preferences store, file storage, a crash service wrapping a crash reporter, and a fake clock
 * fixed at 9:05:07.042. Logger objects created by name feed the service once logs_.init() has run.
 * Each test calls init itself, so a preference can be saved first. Info and warning lines reach
 * the crash reporter's recent lines. Fine lines and the dev-logs.log file exist only while file
 * logging is on. Toggling that setting empties the file either way and stores the choice in the
 * preferences.
 */
#include "services/generic/log_service.h"

#include "features/common/data/local/app_info_store.h"
#include "services/generic/crash/crash_service.h"
#include "services/generic/file_storage_service.h"
#include "support/fake_clock.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace
{

class LogServiceTest : public ::testing::Test
{
protected:
    // dir_ is declared first, so the temporary folder exists before appInfo_ and crash_ build
    // paths inside it.
    LogServiceTest()
        : appInfo_(dir_.filePath("preferences.ini")),
          crash_(std::make_unique<CrashReporter>(dir_.filePath("reports")), [](int) {}),
          logs_(crash_, files_, appInfo_, clock_)
    {
        appInfo_.init();
        files_.init();
        runTask(crash_.init());
    }

    QStringList fileLines() const
    {
        QFile file(files_.appSupportFile("dev-logs.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A file ending in a line break splits into a trailing empty element, for example "a\nb\n"
        // gives a, b and "". takeLast removes that element and checks it is empty.
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        EXPECT_EQ(lines.takeLast(), "") << "every line ends with a line break";
        return lines;
    }
    QStringList reporterLines() { return crash_.reporter().recentLines(); }

    QTemporaryDir dir_;
    // This fixed time produces the "9:5:7.42" prefix expected in every line below.
    FakeClock clock_{QDateTime(QDate(2024, 1, 2), QTime(9, 5, 7, 42))};
    AppInfoStore appInfo_;
    FileStorageService files_;
    CrashService crash_;
    LogService logs_;
};

} // namespace

TEST(LogServiceFormat, LinesAreUnpaddedTimeNameAndMessage)
{
    // No field is zero-padded, milliseconds included: 42 ms prints as ".42" and 5 ms as ".5", so
    // ".5" and ".50" would not be told apart.
    const struct {
        QTime time;
        QString expected;
    } rows[] = {
        {QTime(9, 5, 7, 42), "9:5:7.42 AppLocale: Current locale is en"},
        {QTime(14, 3, 9, 5), "14:3:9.5 AppLocale: Current locale is en"},
        {QTime(0, 0, 0, 0), "0:0:0.0 AppLocale: Current locale is en"},
        {QTime(23, 59, 59, 999), "23:59:59.999 AppLocale: Current locale is en"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LogService::formatLine(row.time, "AppLocale", "Current locale is en"), row.expected);
}

TEST_F(LogServiceTest, WithFileLoggingOffFineRecordsDoNotExistAndTheFileIsUntouched)
{
    logs_.init();
    Logger log("AppLocale");
    // With file logging off, this fine record appears nowhere, while the info record below reaches
    // the reporter.
    log.fine("Current locale is en");
    Logger("UsbService").info("found 2");

    EXPECT_FALSE(QFile::exists(files_.appSupportFile("dev-logs.log")));
    EXPECT_EQ(reporterLines(), QStringList{"9:5:7.42 UsbService: found 2"});
}

TEST_F(LogServiceTest, SwitchingFileLoggingEmptiesTheFileEitherWayAndPersists)
{
    logs_.init();
    logs_.setTrackLogsInFile(true);
    Logger("AppLocale").fine("Current locale is en");
    Logger("UsbService").warning("found 2");
    EXPECT_EQ(fileLines(), (QStringList{"9:5:7.42 AppLocale: Current locale is en", "9:5:7.42 UsbService: found 2"}));
    EXPECT_TRUE(appInfo_.trackLogsInFile());

    // Switching on while already on still empties the file.
    logs_.setTrackLogsInFile(true);
    EXPECT_EQ(fileLines(), QStringList{});
    Logger("UsbService").info("again");
    EXPECT_EQ(fileLines().size(), 1);

    logs_.setTrackLogsInFile(false);
    Logger("UsbService").info("not written");
    EXPECT_EQ(fileLines(), QStringList{});
    EXPECT_FALSE(appInfo_.trackLogsInFile());
}

TEST_F(LogServiceTest, ManyThreadsLoggingAtOnceGiveWholeSingleLines)
{
    // The preference is saved before init so that init starts with file logging on.
    appInfo_.saveTrackLogsInFile(true);
    logs_.init();
    constexpr int threads = 8;
    constexpr int perThread = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            // Odd threads are marked as workers, so both marked and unmarked threads log at once.
            if (t % 2)
                LogHub::markCurrentThreadAsWorker();
            const Logger log(QStringLiteral("Worker%1").arg(t));
            for (int i = 0; i < perThread; ++i)
                log.info(QStringLiteral("message %1 %2").arg(i).arg(QString(40, QLatin1Char('x'))));
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    const QStringList lines = fileLines();
    // Eight threads times 300 messages must give exactly 2400 lines.
    ASSERT_EQ(lines.size(), threads * perThread);
    QSet<QString> unique(lines.begin(), lines.end());
    EXPECT_EQ(unique.size(), lines.size()) << "no line is written twice";
    // The anchored pattern rejects any line that was torn or interleaved with another thread's
    // text.
    const QRegularExpression whole("^9:5:7\\.42 Worker[0-7]: message \\d+ x{40}$");
    for (const QString& line : lines)
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

TEST_F(LogServiceTest, AFailingAppendNeverEndsTheProgram)
{
    appInfo_.saveTrackLogsInFile(true);
    logs_.init();
    // A directory in place of the log file makes each append fail.
    ASSERT_TRUE(QDir().mkpath(files_.appSupportFile("dev-logs.log") + "/blocked"));
    EXPECT_NO_THROW(Logger("UsbService").info("cannot be appended"));
    EXPECT_NO_THROW(Logger("UsbService").info("nor this"));
}
