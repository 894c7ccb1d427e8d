/*
 * Puts a copy of the fake tool script in a temporary directory and steers its runs through this
 * process's environment: FAKE_TOOL_LOG names the call log, and FAKE_TOOL_<STEP>_STATUS, _STDERR
 * and _HANG set each step's answer. The constructor writes defaults for all three steps, so every
 * variable is defined before any run. calls() reads the log back as tab-separated lines.
 * fakeChmod() puts a bin directory first on PATH, and the destructor puts the PATH it saved back.
 */
#include "support/fake_firmware_tool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace
{

const char* stepName(FakeFirmwareTool::Step step)
{
    switch (step) {
    case FakeFirmwareTool::Step::chmod:
        return "CHMOD";
    case FakeFirmwareTool::Step::install:
        return "INSTALL";
    case FakeFirmwareTool::Step::dfu:
        return "DFU";
    }
    // Reached only for a value outside the three steps; its variables then start with plain
    // "FAKE_TOOL_".
    return "";
}

void copyScript(const QString& target, QFileDevice::Permissions permissions)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(FakeFirmwareTool::scriptPath(), target) || !QFile::setPermissions(target, permissions))
        throw std::runtime_error("Cannot set up the fake tool at " + target.toStdString());
}

constexpr auto readWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto executable = readWrite | QFileDevice::ExeOwner;

} // namespace

FakeFirmwareTool::FakeFirmwareTool()
{
    // Owner read/write only, so the tool starts out not executable, as an asset copy would be.
    copyScript(toolPath(), readWrite);
    qputenv("FAKE_TOOL_LOG", dir_.filePath(QStringLiteral("calls.log")).toUtf8());
    // A default Behaviour means status 0, empty standard error and no hang.
    for (Step step : {Step::chmod, Step::install, Step::dfu})
        setBehaviour(step, {});
}

FakeFirmwareTool::~FakeFirmwareTool()
{
    if (savedPath_)
        qputenv("PATH", *savedPath_);
}

QString FakeFirmwareTool::scriptPath()
{
    return qEnvironmentVariable("TAVRICK_TEST_SOURCE_DIR") + QStringLiteral("/support/fake_firmware_tool.sh");
}

QString FakeFirmwareTool::toolPath() const
{
    return dir_.filePath(QStringLiteral("tool/nrfutil"));
}

QString FakeFirmwareTool::assetsDir() const
{
    return dir_.filePath(QStringLiteral("assets"));
}

QString FakeFirmwareTool::installAsAsset(const QString& assetPath) const
{
    const QString path = assetsDir() + QLatin1Char('/') + assetPath;
    copyScript(path, readWrite);
    return path;
}

void FakeFirmwareTool::fakeChmod()
{
    copyScript(dir_.filePath(QStringLiteral("bin/chmod")), executable);
    // PATH is saved only on the first call, so a second call still builds on the original PATH and
    // the destructor restores that one.
    if (!savedPath_)
        savedPath_ = qgetenv("PATH");
    qputenv("PATH", dir_.filePath(QStringLiteral("bin")).toUtf8() + ':' + *savedPath_);
}

void FakeFirmwareTool::setBehaviour(Step step, const Behaviour& behaviour)
{
    const QByteArray prefix = QByteArray("FAKE_TOOL_") + stepName(step);
    qputenv(prefix + "_STATUS", QByteArray::number(behaviour.status));
    qputenv(prefix + "_STDERR", behaviour.standardError.toUtf8());
    if (behaviour.hang)
        qputenv(prefix + "_HANG", "1");
    else
        qunsetenv(prefix + "_HANG");
}

QList<QStringList> FakeFirmwareTool::calls() const
{
    QFile file(dir_.filePath(QStringLiteral("calls.log")));
    QList<QStringList> calls;
    // No log yet, for example before any run, gives an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Skips blank lines, such as the empty piece after the final newline.
        if (!line.isEmpty())
            calls << QString::fromUtf8(line).split(QLatin1Char('\t'));
    }
    return calls;
}
