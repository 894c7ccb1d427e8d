#pragma once

#include <QString>

#include <functional>

enum class LogLevel { fine = 500, info = 800, warning = 900 };

struct LogRecord {
    QString loggerName;
    LogLevel level;
    QString message;
    bool fromWorker; // logged on a background worker thread
};

// A named logger. Cheap to create and copy; safe to use from any thread.
// Records below the root level are not produced at all.
class Logger final
{
public:
    explicit Logger(QString name);

    void fine(const QString& message) const;
    void info(const QString& message) const;
    void warning(const QString& message) const;
    bool isLoggable(LogLevel level) const;
    const QString& name() const { return name_; }

private:
    void publish(LogLevel level, const QString& message) const;
    QString name_;
};

// The process-wide logging facility: the root level and the one sink that turns records into
// lines. Publishing holds a lock while the sink runs, so lines of several threads never interleave.
namespace LogHub
{

inline constexpr int levelAll = 0;
inline constexpr int levelInfo = 800;

void setRootLevel(int level);
int rootLevel();
using Sink = std::function<void(const LogRecord&)>;
// Replaces the sink; an empty sink drops every record.
void setSink(Sink sink);
void publish(const LogRecord& record);
// Marks the calling thread as a background worker for the records it logs.
void markCurrentThreadAsWorker();

} // namespace LogHub
