#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// Our crash-reporting client: keeps the recent log lines and the user id, and writes each report
// as a JSON file (mode 0600) into its directory. Thread-safe; never throws.
class CrashReporter final
{
public:
    struct Report {
        QString error;
        QString stackTrace;
        bool fatal = false;
        QString reason;
    };

    // `directory` is created when the first report is written.
    explicit CrashReporter(QString directory, int keptLogLines = 200);

    void setCollectionEnabled(bool enabled);
    void addLogLine(const QString& line);
    void setUserId(const QString& id);
    // Writes one report file; a failure is written to stderr and otherwise ignored.
    void report(const Report& report);
    QStringList recentLines();
    const QString& directory() const { return directory_; }

    // The default place: "crash-reports" in the application-support directory.
    static QString defaultDirectory();

private:
    void writeReport(const Report& report);
    QString directory_;
    int keptLogLines_;
    std::mutex mutex_;
    bool collectionEnabled_ = false;
    QStringList recentLines_;
    QString userId_;
    int reportCount_ = 0;
};
