/*
 * Resets shared state after every test: the thread's USB platform registration is cleared, the
 * environment is brought back to the snapshot taken at construction, and everything inside the
 * home directory is deleted. The snapshot and each later comparison parse `environ` into a
 * name-to-value map.
 */
#include "support/test_isolation.h"

#include "services/custom/usb_access/brant_usb_platform.h"

#include <QDir>

#include <unistd.h>

TestIsolation::TestIsolation(QString homeDir) : homeDir_(std::move(homeDir)), environment_(currentEnvironment()) {}

void TestIsolation::OnTestEnd(const ::testing::TestInfo&)
{
    BrantUsbPlatform::registerInstance(nullptr);
    restoreEnvironment();
    emptyHome();
}

std::map<std::string, std::string> TestIsolation::currentEnvironment()
{
    std::map<std::string, std::string> variables;
    // Only the first '=' splits an entry, so values may contain '='; entries without one are
    // skipped.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return variables;
}

// Only what differs is written: other threads of the program may read the environment.
void TestIsolation::restoreEnvironment() const
{
    const std::map<std::string, std::string> now = currentEnvironment();
    for (const auto& [name, value] : now) {
        // Variables that the test added are removed first.
        if (!environment_.contains(name))
            qunsetenv(name.c_str());
    }
    for (const auto& [name, value] : environment_) {
        const auto found = now.find(name);
        // Changed or removed variables are put back, and unchanged ones are left alone.
        if (found == now.end() || found->second != value)
            qputenv(name.c_str(), QByteArray::fromStdString(value));
    }
}

void TestIsolation::emptyHome() const
{
    const QDir home(homeDir_);
    for (const QFileInfo& entry :
         home.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A symlink to a directory is removed as a link and not followed, so its target outside
        // the home directory is kept.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}
