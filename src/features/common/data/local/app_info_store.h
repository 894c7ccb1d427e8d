#pragma once

#include <QString>

#include <memory>

class QSettings;

// What the preferences say about this installation and build.
struct AppInfo {
    bool isFirstTime = true;
    int storedVersionCode = 1;
    int currentVersionCode = 0;
    bool operator==(const AppInfo&) const = default;
    QString toString() const;
};

// The preferences store (QSettings, INI): first-run flag, last version code and the two developer
// switches. Every write is on disk (file and directory flushed) when it returns, or throws. A value
// of the wrong type reads as the key's default, with a warning; a file that cannot be parsed is
// moved aside (beside it, named "<file>.damaged") and the defaults serve. One instance per thread
// that uses it (UI thread, or a worker's own).
class AppInfoStore final
{
public:
    // `filePath` empty: "preferences.ini" in the platform's app-config directory.
    explicit AppInfoStore(QString filePath = {});
    ~AppInfoStore();

    void init();
    AppInfo get() const;
    void save(int versionCode);
    int currentVersionCode() const;
    // "2.3.1 (2301)"
    QString currentVersionFull() const;

    bool eraseSensorData() const;
    void saveEraseSensorData(bool value);
    bool trackLogsInFile() const;
    void saveTrackLogsInFile(bool value);

    static QString defaultFilePath();

private:
    bool readBool(const QString& key, bool fallback) const;
    int readInt(const QString& key, int fallback) const;
    void write(const QString& key, const QVariant& value);
    QSettings& prefs() const;

    QString filePath_;
    std::unique_ptr<QSettings> prefs_;
};
