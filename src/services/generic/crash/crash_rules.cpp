/*
 * Classifies escaped errors by searching their text for known fragments, and supplies the error
 * text and stack for a report. One list suppresses reporting and the other suppresses ending the
 * process. An error text is checked against each list independently, so the two answers can
 * differ. describe and currentStackTrace build the error and stackTrace strings without using the
 * lists.
 */
#include "services/generic/crash/crash_rules.h"

#include "features/common/utils/string_ext.h"

#include <QStringList>

#include <execinfo.h>

#include <cstdlib>

namespace
{

// Known harmless errors: never reported. Duplicates are kept as they came.
const QStringList doNotReportExceptions = {
    "Failed to load",
    "PlatformException(0, Source error",
    "PlatformException(abort, Connection aborted, null, null)",
    "PlatformException(-1001, The request timed out",
    "PlatformException(-1102, You do not have permission to access the requested resource",
    "PlatformException(-1009, The Internet connection appears to be offline",
    "PlatformException(-11819, Cannot Complete Action",
    "PlatformException(-11800, The operation could not be completed",
    "PlatformException(-50, Session lookup failed",
    "PlatformException(560557684, Session activation failed",
    "PlatformException(561015905, Session activation failed",
    "HttpException: Operation timed out",
    "PlatformException(-1020, A data connection is not currently allowed",
    "PlatformException(-1004, Could not connect to the server",
    "PlatformException(-1, unknown error",
    "PlatformException(-1202, The certificate for this server is invalid",
    "PlatformException(-1200, An SSL error has occurred and a secure connection to the server cannot be made",
    "PlatformException(-1004, Could not connect to the server",
    "PlatformException(-1018, International roaming is currently off",
    "PlatformException(-1003, A server with the specified hostname could not be found",
    "PlatformException(-1005, The network connection was lost",
    "PlatformException(1, MediaCodecAudioRenderer error",
    "PlatformException(2, Unexpected runtime error",
    "PlatformException(setNotifyValue, device is disconnected",
};

// Known survivable errors: never end the process. Duplicates are kept as they came.
const QStringList doNotKillExceptions = {
    "Failed to load",
    "Codec failed to produce an image",
    "VideoError",
    "HttpException",
    "Bad state: Stream has already been listened to",
    "Invalid image data",
    "NetworkImage is an empty file",
    "HttpException: Operation timed out",
    "SocketException: Connection reset by peer",
    "SocketException: Failed host lookup",
    "PlatformException(0, Source error",
    "PlatformException(abort, Connection aborted, null, null)",
    "PlatformException(-1102, You do not have permission to access the requested resource",
    "PlatformException(-1001, The request timed out",
    "PlatformException(-1009, The Internet connection appears to be offline",
    "PlatformException(-1100, The requested URL was not found on this server",
    "PlatformException(-11819, Cannot Complete Action",
    "PlatformException(-11800, The operation could not be completed",
    "PlatformException(-1202, The certificate for this server is invalid",
    "PlatformException(-50, Session lookup failed",
    "PlatformException(560557684, Session activation failed",
    "PlatformException(561015905, Session activation failed",
    "PlatformException(2, Unexpected runtime error",
    "PlatformException(-1020, A data connection is not currently allowed",
    "PlatformException(-1004, Could not connect to the server",
    "PlatformException(-1, unknown error",
    "PlatformException(-1202, The certificate for this server is invalid",
    "PlatformException(-1200, An SSL error has occurred and a secure connection to the server cannot be made",
    "PlatformException(-1004, Could not connect to the server",
    "PlatformException(-1018, International roaming is currently off",
    "PlatformException(-1003, A server with the specified hostname could not be found",
    "PlatformException(-1005, The network connection was lost",
    "PlatformException(1, MediaCodecAudioRenderer error",
    "PlatformException(2, Unexpected runtime error",
    "PlatformException(setNotifyValue, device is disconnected",
};

// Returns at the first fragment that containsIgnoreCase finds in the text. A fragment may sit
// anywhere in it, so "PlatformException(-1001, The request timed out" also matches when more text
// follows.
bool containsAny(const QString& text, const QStringList& fragments)
{
    for (const QString& fragment : fragments) {
        if (containsIgnoreCase(text, fragment))
            return true;
    }
    return false;
}

} // namespace

namespace CrashRules
{

// An error is survivable when any do-not-kill fragment matches. "HttpException: 503" matches
// "HttpException" here, so the process lives, yet it matches nothing on the do-not-report list, so
// it is still reported.
bool shouldKillApp(const QString& errorText)
{
    return !containsAny(errorText, doNotKillExceptions);
}

// "Failed to load" is on both lists, so such an error is neither reported nor fatal.
bool shouldReportException(const QString& errorText)
{
    return !containsAny(errorText, doNotReportExceptions);
}

QString describe(std::exception_ptr error)
{
    // Rethrowing is the only way to reach the exception inside an exception_ptr; std::exception
    // types give their what() text, decoded as UTF-8.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString currentStackTrace()
{
    // At most 64 frames are taken, the most recent first, starting with this function itself.
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    // backtrace_symbols returns null when it cannot allocate, and the trace is then empty.
    if (!symbols)
        return {};
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    // All the strings live in the one block that backtrace_symbols allocated, so a single free
    // releases them once they are copied into QStrings.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

} // namespace CrashRules
