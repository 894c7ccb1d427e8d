#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// Sets up the fake firmware tool (tests/support/fake_firmware_tool.sh) in a temporary directory
// and reads back the calls it recorded. The behaviour of each step is passed to the tool's runs
// through this process's environment, so one instance per test at a time.
class FakeFirmwareTool final
{
public:
    enum class Step { chmod, install, dfu };
    struct Behaviour {
        int status = 0;
        QString standardError; // printf %b escapes, e.g. "line\\n"
        bool hang = false;
    };

    FakeFirmwareTool();
    ~FakeFirmwareTool();

    // A copy of the tool named "nrfutil", not executable, as an asset copy would be.
    QString toolPath() const;
    // Writes the tool under `assetPath` in a directory usable as the external assets directory.
    QString installAsAsset(const QString& assetPath) const;
    QString assetsDir() const;
    // Puts a recording fake "chmod" first on PATH (restored on destruction); unless told to fail
    // it really changes the mode.
    void fakeChmod();
    void setBehaviour(Step step, const Behaviour& behaviour);
    // Every recorded call as its name followed by its arguments.
    QList<QStringList> calls() const;

    static QString scriptPath();

private:
    QTemporaryDir dir_;
    std::optional<QByteArray> savedPath_;
};
