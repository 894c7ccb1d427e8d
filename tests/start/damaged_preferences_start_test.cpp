/*
 * Checks that a damaged preferences file does not stop the app. A first whole-app run stores a
 * user, an assignment, a cancelled upload, the onboarding flag and a non-default erase setting.
 * Each case then writes a damaged copy of the preferences file and starts the app again. That
 * start falls back to the default preferences and acts as a first run, so it ends at log-in, while
 * every record in the local store stays readable. The damaged bytes are kept beside the file under
 * a ".damaged" name.
 */
#include "features/common/data/local/app_info_store.h"
#include "features/main/data/local/local_store.h"
#include "support/file_contents.h"
#include "support/qt_printers.h"
#include "support/record_printers.h"
#include "support/start_up_environment.h"
#include "support/whole_app_start.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace
{

const User cora{QStringLiteral("acc-1"), QStringLiteral("coach@example.com"), QStringLiteral("Cora"),
                QStringLiteral("Coach")};
const Assignment onA1B2{QStringLiteral("A1B2"), QStringLiteral("ath-1"), std::nullopt};
const Upload cancelled{QStringLiteral("up-1"),
                       QStringLiteral("A1B2"),
                       QStringLiteral("ath-1"),
                       QStringLiteral("up-1.asi"),
                       QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC).toLocalTime(),
                       UploadStatus::cancelled,
                       std::nullopt};

// The contents of the files kept beside the preferences as damaged.
QList<QByteArray> keptAsDamaged(const QString& preferences)
{
    // Looks in the directory of the preferences file.
    const QFileInfo file(preferences);
    QList<QByteArray> kept;
    // Matches the preferences file name followed by ".damaged" and any suffix, so kept copies from
    // earlier cases are returned as well.
    for (const QFileInfo& entry : file.dir().entryInfoList({file.fileName() + QStringLiteral(".damaged*")}))
        kept << readFile(entry.filePath());
    return kept;
}

} // namespace

TEST(DamagedPreferencesStart, TheAppStartsOnTheDefaultsWithEveryStoredRecord)
{
    StartUpEnvironment environment;
    const QString preferences = AppInfoStore::defaultFilePath();
    QByteArray lastLine;
    {
        WholeAppStart first; // a first run, which ends at the log-in screen
        LocalStore& store = first.get<LocalStore>();
        store.signedIn({QStringLiteral("access"), QStringLiteral("refresh"), cora.emailAddress,
                        QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)},
                       cora, {});
        store.saveAssignment(onA1B2);
        store.saveUpload(cancelled);
        store.saveShownOnboarding();
        first.get<AppInfoStore>().saveEraseSensorData(false);
        // The writer is expected to put "versionCode=<n>\n" last, which the assert below checks
        // before the torn case relies on it.
        lastLine = "versionCode=" + QByteArray::number(first.get<AppInfoStore>().currentVersionCode()) + '\n';
    }
    const QByteArray written = readFile(preferences);
    ASSERT_TRUE(written.contains("[prefs]\n") && written.endsWith(lastLine)) << written.toStdString();
    const struct {
        const char* name;
        QByteArray damaged;
    } cases[] = {
        {"a section header without its ]", QByteArray(written).replace("[prefs]", "[prefs")},
        {"a torn last line", written.first(written.size() - lastLine.size() + 4)}, // "vers"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(preferences, c.damaged);

        WholeAppStart next;
        // On the defaults this is a first run: the keychain key goes, and with it the stored sign-in.
        EXPECT_EQ(next.routes(), QStringList{"LogIn"});
        // The first run saved false, so true shows the defaults were used.
        EXPECT_TRUE(next.get<AppInfoStore>().eraseSensorData()) << "the default";
        LocalStore& store = next.get<LocalStore>();
        EXPECT_EQ(store.getUser(), cora);
        EXPECT_EQ(store.getAssignments(), QList<Assignment>{onA1B2});
        EXPECT_EQ(store.getUploads(), QList<Upload>{cancelled});
        EXPECT_TRUE(store.shownOnboarding());
        // contains and not equality, because the previous case's kept copy is still in the
        // directory.
        EXPECT_TRUE(keptAsDamaged(preferences).contains(c.damaged));
    }
}
