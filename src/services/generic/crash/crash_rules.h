#pragma once

#include <QString>

#include <exception>

// Decides what happens to an error that escaped the program's own handling, by its text.
namespace CrashRules
{

// True unless the text contains, ignoring case, an entry of the do-not-kill list.
bool shouldKillApp(const QString& errorText);
// True unless the text contains, ignoring case, an entry of the do-not-report list.
bool shouldReportException(const QString& errorText);
// The text form of a caught exception ("Unknown error" for a non-standard one).
QString describe(std::exception_ptr error);
// The current call stack as text, one frame a line.
QString currentStackTrace();

} // namespace CrashRules
