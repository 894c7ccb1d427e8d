/*
 * Checks the launcher service through a recording URL opener and fake file dialogs shared with the
 * fixture. openExternalUrl must hand only http or https addresses with a host to the opener,
 * matching the scheme case-insensitively, and return the opener's answer. saveFile first checks
 * that the source exists. It then asks the save dialog for a target, suggesting the given name or
 * else the source's own file name, and replaces the target with the source bytes. It returns
 * nullopt on success or cancellation, and otherwise a message naming the failing path, without
 * leaving a temporary file behind.
 */
#include "services/generic/launcher_service.h"
#include "support/fake_file_dialogs.h"
#include "support/file_contents.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

struct LauncherServiceTest : ::testing::Test {
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    // Declared after opener and dialogs, so it is constructed from pointers that already exist,
    // because members initialise in declaration order.
    LauncherService service{opener, dialogs};
    QTemporaryDir dir;
};

TEST_F(LauncherServiceTest, OpensWebAddressesOnly)
{
    struct Case {
        const char* url;
        bool systemAnswer;
        bool expected;
    };
    const QList<Case> cases = {
        {"https://www.tavrick.com/support", true, true},
        {"http://app.tavrick.com/", true, true},
        {"HTTPS://www.tavrick.com", true, true},
        {"https://www.tavrick.com/support", false, false}, // the system declines
        {"file:///etc/passwd", true, false},
        {"javascript:alert(1)", true, false},
        {"mailto:help@tavrick.com", true, false},
        {"/usr/bin/xterm", true, false},
        {"https://", true, false},
        {"not a url at all", true, false},
        {"", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opener->opened.clear();
        opener->answer = c.systemAnswer;
        // A row reaches the opener either when it succeeds or when the system declines, since only
        // a web address can get that far. The fourth row has answer false and expected false, so
        // isWeb is true and one open is recorded.
        const bool isWeb = c.expected || !c.systemAnswer;
        EXPECT_EQ(runTask(service.openExternalUrl(QString::fromUtf8(c.url))), c.expected);
        EXPECT_EQ(opener->opened.size(), isWeb ? 1 : 0) << "nothing is handed to the system but web addresses";
    }
}

TEST_F(LauncherServiceTest, SavesACopyUnderTheSuggestedOrOwnName)
{
    struct Case {
        const char* name;
        std::optional<QString> fileName;
        QString expectedSuggestion;
    };
    const QList<Case> cases = {
        {"own name", std::nullopt, "recording.asi"},
        {"given name", QString("Jane Doe-assignments.csv"), "Jane Doe-assignments.csv"},
    };
    const QString source = dir.filePath("recording.asi");
    // The length 9 is passed explicitly because the bytes start with NUL: two escaped bytes plus
    // the seven letters of payload.
    writeFile(source, QByteArray("\x00\x01payload", 9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QStringLiteral("out-") + c.name);
        // The target is pre-filled with longer content, so a write that overwrote without
        // truncating would leave an old tail and fail the comparison.
        writeFile(target, "old content that is longer than the new one");
        dialogs->saveRequests.clear();
        dialogs->saveAnswer = target;
        // nullopt here means the copy succeeded.
        EXPECT_EQ(runTask(service.saveFile(source, c.fileName)), std::nullopt);
        EXPECT_EQ(dialogs->saveRequests, QStringList{c.expectedSuggestion});
        EXPECT_EQ(readFile(target, "<missing>"), QByteArray("\x00\x01payload", 9)) << "replaced, not appended";
    }
}

TEST_F(LauncherServiceTest, ACancelledDialogWritesNothing)
{
    const QString source = dir.filePath("dev-logs.log");
    writeFile(source, "log");
    dialogs->saveAnswer = std::nullopt;
    EXPECT_EQ(runTask(service.saveFile(source)), std::nullopt);
    EXPECT_EQ(dialogs->saveRequests, QStringList{"dev-logs.log"});
    // Only the source file remains, so cancelling creates no target and no temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"dev-logs.log"});
}

TEST_F(LauncherServiceTest, AMissingSourceFailsBeforeTheDialogOpens)
{
    dialogs->saveAnswer = dir.filePath("out");
    // The message names the missing file, the dialog is never asked, and the chosen target is not
    // created.
    const std::optional<QString> failure = runTask(service.saveFile(dir.filePath("missing.asi")));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains("missing.asi")) << failure->toStdString();
    EXPECT_TRUE(dialogs->saveRequests.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("out")));
}

TEST_F(LauncherServiceTest, AnUnwritableTargetIsReportedAndLeavesNothingBehind)
{
    const QString source = dir.filePath("a.csv");
    writeFile(source, "new");
    // A regular file named "file", so a target under it uses a file as a folder.
    writeFile(dir.filePath("file"), "a file, not a folder");
    // A folder with content under the chosen name: the copy is written beside it, then cannot
    // take its place.
    ASSERT_TRUE(QDir(dir.path()).mkpath("out/taken.csv/inside"));
    struct Case {
        const char* name;
        QString target;
    };
    const QList<Case> cases = {
        {"missing folder", dir.filePath("no/such/dir/a.csv")},
        {"a file as folder", dir.filePath("file/a.csv")},
        {"a folder in the way", dir.filePath("out/taken.csv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->saveAnswer = c.target;
        const std::optional<QString> failure = runTask(service.saveFile(source));
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->contains(c.target)) << failure->toStdString();
    }
    // Hidden entries are listed too, so a dot-named temporary file left beside the folder would
    // show up here.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"taken.csv"})
        << "no temporary file is left";
}

} // namespace
