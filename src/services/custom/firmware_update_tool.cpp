/*
 * Runs the three firmware-tool steps in order and turns each outcome into either nothing or a
 * failure text. update walks a fixed table of steps and returns the first failure. run starts one
 * QProcess and waits in slices of at most stopCheck, so that the shared stop flag is seen quickly.
 * It kills the process on a timeout or a stop and builds the text "failure (status) (standard
 * error)", with standard output discarded.
 */
#include "services/custom/firmware_update_tool.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace
{

QString limitText(std::chrono::milliseconds limit)
{
    // 60000 ms gives "60 s" and 1500 ms gives "1.5 s".
    return QString::number(static_cast<double>(limit.count()) / 1000.0) + QStringLiteral(" s");
}

} // namespace

FirmwareUpdateTool::FirmwareUpdateTool(QString toolPath, FirmwareToolLimits limits, Logger logger,
                                       const std::atomic<bool>* stop)
    : toolPath_(std::move(toolPath)), limits_(limits), log_(std::move(logger)), stop_(stop)
{
}

UsbUpdateFirmwareResult FirmwareUpdateTool::update(const QString& packagePath) const
{
    const struct {
        QString failureText;
        QString program;
        QStringList arguments;
        std::chrono::milliseconds limit;
    } runs[] = {
        {QStringLiteral("Failed to chmod."),
         QStringLiteral("chmod"),
         {QStringLiteral("u+x"), toolPath_},
         limits_.chmod},
        {QStringLiteral("Failed to install nrf5sdk-tools."),
         toolPath_,
         {QStringLiteral("install"), QStringLiteral("nrf5sdk-tools")},
         limits_.install},
        {QStringLiteral("Failed to run dfu."),
         toolPath_,
         {QStringLiteral("nrf5sdk-tools"), QStringLiteral("dfu"), QStringLiteral("usb-serial"), QStringLiteral("-pkg"),
          packagePath, QStringLiteral("-b"), baudRate, QStringLiteral("-snr"), serialNumber},
         limits_.transfer},
    };
    for (const auto& step : runs) {
        // Returns at the first failing step, so no later step runs after a failure.
        if (auto details = run(step.failureText, step.program, step.arguments, step.limit))
            return UsbUpdateFirmwareFailure{std::nullopt, *details};
    }
    return UsbUpdateFirmwareSuccess{};
}

std::optional<QString> FirmwareUpdateTool::run(const QString& failureText, const QString& program,
                                               const QStringList& arguments, std::chrono::milliseconds limit) const
{
    const auto stopped = [this] { return stop_ && stop_->load(); };
    if (stopped())
        return QStringLiteral("%1 (stopped: the app is quitting) ()").arg(failureText);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    // -1 waits for the start with no limit; a program that cannot start throws instead of
    // returning a failure text.
    if (!process.waitForStarted(-1))
        throw std::runtime_error(
            QStringLiteral("Failed to start %1: %2").arg(program, process.errorString()).toStdString());

    // Waited for in short slices, so that quitting the app ends the run at once.
    std::chrono::milliseconds left = limit;
    bool finished = false;
    while (!finished && left > std::chrono::milliseconds::zero() && !stopped()) {
        const std::chrono::milliseconds slice = std::min(left, stopCheck);
        // waitForFinished returns false when the process has already ended, so the state check
        // counts that as finished too. With a 10-minute limit this loop runs at most 2400 slices
        // of 250 ms.
        finished = process.waitForFinished(static_cast<int>(slice.count())) || process.state() == QProcess::NotRunning;
        left -= slice;
    }

    QString status;
    if (!finished) {
        // A hung run would hold the worker and the update queue forever.
        process.kill();
        // Waits for the kill to take effect, so that the exit and the standard error can be read
        // below.
        process.waitForFinished(-1);
        if (stopped()) {
            log_.warning(QStringLiteral("Killed %1: the app is quitting").arg(program));
            status = QStringLiteral("stopped: the app is quitting");
        } else {
            log_.warning(QStringLiteral("Killed %1 after %2").arg(program, limitText(limit)));
            status = QStringLiteral("timed out after ") + limitText(limit);
        }
    } else if (process.exitStatus() == QProcess::CrashExit) {
        status = QStringLiteral("crashed");
    } else if (process.exitCode() == 0) {
        return std::nullopt;
    } else {
        // A non-zero exit code appears as its number, e.g. "Failed to run dfu. (2) (...)".
        status = QString::number(process.exitCode());
    }
    return QStringLiteral("%1 (%2) (%3)").arg(failureText, status, errorOutput(process.readAllStandardError()));
}

QString FirmwareUpdateTool::errorOutput(const QByteArray& standardError)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = QString::fromUtf8(standardError).split(lineEnd);
    // Only one trailing empty piece is dropped: "a\r\nb\n" becomes "a\nb", while "a\n\n" becomes
    // "a\n".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}
