#include "features/common/data/local/app_info_store.h"

#include "features/common/data/local/preferences_error.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/logger.h"
#include "start/build_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace
{

const QString keyIsFirstTime = QStringLiteral("isFirstTime");
const QString keyVersionCode = QStringLiteral("versionCode");
const QString keyEraseSensorData = QStringLiteral("erase_sensor_data");
const QString keyTrackLogsInFile = QStringLiteral("track_logs_in_file");
// Every key is kept under this prefix in the preferences file.
const QString keyPrefix = QStringLiteral("prefs/");

Logger appInfoLog()
{
    return Logger(QStringLiteral("AppInfoStore"));
}

// A stored value of another type (another app, a hand-edited file) must not end the app or block
// every sync: the default serves and the value stays until the next write replaces it.
template <typename T> T fallBack(const QString& key, const char* type, T fallback)
{
    appInfoLog().warning(
        QStringLiteral("The preference %1 is not %2; using the default").arg(key, QLatin1String(type)));
    return fallback;
}

// Moves a file that cannot be parsed out of the way, to "<file>.damaged" ("<file>.damaged-2" ...
// when earlier ones are kept there); returns where it went.
QString moveAside(const QString& path)
{
    QString aside = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-%1").arg(n);
    if (!QFile::rename(path, aside))
        throw PreferencesError("Cannot move the damaged preferences file " + path.toStdString() + " aside");
    return aside;
}

} // namespace

QString AppInfo::toString() const
{
    return QStringLiteral("AppInfo(isFirstTime: %1, storedVersionCode: %2, currentVersionCode: %3)")
        .arg(isFirstTime ? "true" : "false")
        .arg(storedVersionCode)
        .arg(currentVersionCode);
}

AppInfoStore::AppInfoStore(QString filePath) : filePath_(filePath.isEmpty() ? defaultFilePath() : std::move(filePath))
{
}

AppInfoStore::~AppInfoStore() = default;

QString AppInfoStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.ini");
}

void AppInfoStore::init()
{
    prefs_ = std::make_unique<QSettings>(filePath_, QSettings::IniFormat);
    // The settings parse a section's lines only when first read: all of them now, so that a
    // damaged line shows here.
    prefs_->allKeys();
    if (prefs_->status() == QSettings::FormatError) {
        // A torn or hand-broken file: it would refuse every write too. Kept for a look, and the
        // defaults serve, as they do for a value of another type.
        prefs_.reset();
        const QString aside = moveAside(filePath_);
        appInfoLog().warning(
            QStringLiteral("The preferences file cannot be read; moved to %1, starting on the defaults").arg(aside));
        prefs_ = std::make_unique<QSettings>(filePath_, QSettings::IniFormat);
    }
    if (prefs_->status() != QSettings::NoError)
        throw PreferencesError("Cannot open the preferences file " + filePath_.toStdString());
}

QSettings& AppInfoStore::prefs() const
{
    if (!prefs_)
        throw PreferencesError("The preferences store is used before init");
    return *prefs_;
}

AppInfo AppInfoStore::get() const
{
    return AppInfo{readBool(keyIsFirstTime, true), readInt(keyVersionCode, 1), currentVersionCode()};
}

void AppInfoStore::save(int versionCode)
{
    write(keyIsFirstTime, false);
    write(keyVersionCode, versionCode);
}

int AppInfoStore::currentVersionCode() const
{
    bool ok = false;
    const int code = BuildSettings::buildNumber().toInt(&ok, 10);
    if (!ok)
        throw PreferencesError("The build number is not a decimal integer: " +
                               BuildSettings::buildNumber().toStdString());
    return code;
}

QString AppInfoStore::currentVersionFull() const
{
    return BuildSettings::appVersion() + QStringLiteral(" (") + BuildSettings::buildNumber() + QStringLiteral(")");
}

bool AppInfoStore::eraseSensorData() const
{
    return readBool(keyEraseSensorData, true);
}
void AppInfoStore::saveEraseSensorData(bool value)
{
    write(keyEraseSensorData, value);
}
bool AppInfoStore::trackLogsInFile() const
{
    return readBool(keyTrackLogsInFile, false);
}
void AppInfoStore::saveTrackLogsInFile(bool value)
{
    write(keyTrackLogsInFile, value);
}

bool AppInfoStore::readBool(const QString& key, bool fallback) const
{
    const QVariant value = prefs().value(keyPrefix + key);
    if (!value.isValid())
        return fallback;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    if (value.typeId() == QMetaType::QString && (text == "true" || text == "false"))
        return text == "true";
    return fallBack(key, "a bool", fallback);
}

int AppInfoStore::readInt(const QString& key, int fallback) const
{
    const QVariant value = prefs().value(keyPrefix + key);
    if (!value.isValid())
        return fallback;
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    bool ok = false;
    const int number = value.typeId() == QMetaType::QString ? value.toString().toInt(&ok, 10) : 0;
    return ok ? number : fallBack(key, "an int", fallback);
}

void AppInfoStore::write(const QString& key, const QVariant& value)
{
    prefs().setValue(keyPrefix + key, value);
    prefs().sync();
    if (prefs().status() != QSettings::NoError)
        throw PreferencesError("Cannot write the preference " + key.toStdString());
    // The file is put in place by a rename: on disk only once its directory is flushed.
    FileStorageService::flushDirectoryOf(filePath_);
}
