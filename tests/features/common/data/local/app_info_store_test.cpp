/*
 * Tests AppInfoStore against a real INI file in a temporary directory. They cover the defaults of
 * a fresh install, values that persist into a new instance, strict typing where a wrong type reads
 * as the default with a warning, unparsable files moved aside under numbered names, a write
 * failure raised as PreferencesError, and the full version string. Every test constructs a store
 * and calls init() before using it.
 */
#include "features/common/data/local/app_info_store.h"
#include "features/common/data/local/preferences_error.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Each test gets a new empty temporary directory, removed with the fixture, so no preferences leak
// between tests.
class AppInfoStoreTest : public ::testing::Test
{
protected:
    QString path() const { return dir_.filePath("preferences.ini"); }
    QTemporaryDir dir_;
};

} // namespace

// The defaults: first time, stored version code 1, sensor data erased, logs not tracked in a file;
// the current version code comes from the build.
TEST_F(AppInfoStoreTest, FreshInstallationHasTheDefaults)
{
    AppInfoStore store(path());
    store.init();
    const AppInfo info = store.get();
    EXPECT_TRUE(info.isFirstTime);
    EXPECT_EQ(info.storedVersionCode, 1);
    EXPECT_EQ(info.currentVersionCode, store.currentVersionCode());
    EXPECT_TRUE(store.eraseSensorData());
    EXPECT_FALSE(store.trackLogsInFile());
}

TEST_F(AppInfoStoreTest, WritesReachTheDiskAndSurviveANewInstance)
{
    {
        AppInfoStore store(path());
        store.init();
        store.save(2301);
        store.saveEraseSensorData(false);
        store.saveTrackLogsInFile(true);
    }
    AppInfoStore reopened(path());
    reopened.init();
    EXPECT_EQ(reopened.get(), (AppInfo{false, 2301, reopened.currentVersionCode()}));
    EXPECT_FALSE(reopened.eraseSensorData());
    EXPECT_TRUE(reopened.trackLogsInFile());
}

// Values of the wrong type are planted through a raw QSettings: "12a" is not an int, and neither 0
// nor "yes" is taken as a bool. Each key logs one warning, in this key order, and reads as its
// default.
TEST_F(AppInfoStoreTest, AValueOfAnotherTypeReadsAsTheDefaultWithAWarningAndStaysStored)
{
    {
        QSettings raw(path(), QSettings::IniFormat);
        raw.setValue("prefs/isFirstTime", "maybe");
        raw.setValue("prefs/versionCode", "12a");
        raw.setValue("prefs/erase_sensor_data", 0);
        raw.setValue("prefs/track_logs_in_file", "yes");
    }
    LogCapture logs;
    AppInfoStore store(path());
    store.init();

    EXPECT_EQ(store.get(), (AppInfo{true, 1, store.currentVersionCode()}));
    EXPECT_TRUE(store.eraseSensorData()) << "read strictly: 0 is not false";
    EXPECT_FALSE(store.trackLogsInFile());
    EXPECT_EQ(logs.messages(QStringLiteral("AppInfoStore")),
              (QStringList{"The preference isFirstTime is not a bool; using the default",
                           "The preference versionCode is not an int; using the default",
                           "The preference erase_sensor_data is not a bool; using the default",
                           "The preference track_logs_in_file is not a bool; using the default"}));
    // Reading never rewrites the file: the planted "yes" is still there after init() and every
    // getter.
    EXPECT_EQ(QSettings(path(), QSettings::IniFormat).value("prefs/track_logs_in_file"), QVariant("yes"))
        << "only a write replaces the value";
}

TEST_F(AppInfoStoreTest, AFileThatCannotBeParsedIsMovedAsideAndTheDefaultsServe)
{
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"a section header without its ]", "[prefs\nisFirstTime=false\nversionCode=2301\n"},
        {"a torn last line", "[prefs]\nisFirstTime=false\nversionCode=2301\nerase_sens"},
    };
    const auto contentOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own: the settings of one path are cached for the whole process.
        const QString file = dir_.filePath(QString::fromLatin1(c.name).replace(' ', '-') + "/preferences.ini");
        // The ASSERT lives in a void lambda because a gtest ASSERT can only return from a function
        // that returns void.
        const auto damage = [&] {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(c.content);
        };
        damage();
        LogCapture logs;

        AppInfoStore store(file);
        store.init();

        EXPECT_EQ(store.get(), (AppInfo{true, 1, store.currentVersionCode()}));
        EXPECT_TRUE(store.eraseSensorData());
        EXPECT_EQ(logs.messages(QStringLiteral("AppInfoStore")),
                  QStringList{"The preferences file cannot be read; moved to " + file +
                              ".damaged, starting on the defaults"});
        EXPECT_EQ(contentOf(file + ".damaged"), c.content);
        // The preferences work again.
        store.save(2301);
        AppInfoStore reopened(file);
        reopened.init();
        EXPECT_EQ(reopened.get().storedVersionCode, 2301);
    }
}

// Two damaged files in turn at the same path: the second move must not overwrite the first one, so
// it goes to ".damaged-2". Each temporary store is destroyed at the end of its statement.
TEST_F(AppInfoStoreTest, ADamagedFileKeepsTheOneMovedAsideBeforeIt)
{
    for (const char* content : {"[prefs\n", "[first"}) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        AppInfoStore(path()).init();
    }
    QFile first(path() + ".damaged");
    QFile second(path() + ".damaged-2");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "[prefs\n");
    EXPECT_EQ(second.readAll(), "[first");
}

// A regular file named "blocker" stands where the preferences' directory would be, so no file can
// be created there. init() does not throw; only the save does.
TEST_F(AppInfoStoreTest, AnUnwritableFileIsAnErrorNotASilentLoss)
{
    // A regular file where the preferences' directory would have to be.
    QFile blocker(dir_.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppInfoStore store(dir_.filePath("blocker/preferences.ini"));
    store.init();
    EXPECT_THROW(store.save(5), PreferencesError);
}

TEST_F(AppInfoStoreTest, FullVersionShowsVersionAndBuildNumber)
{
    AppInfoStore store(path());
    store.init();
    // The expected string matches the build's own version and build number, so it changes whenever
    // those do.
    EXPECT_EQ(store.currentVersionFull(), QStringLiteral("2.2.30 (2230)"));
}
