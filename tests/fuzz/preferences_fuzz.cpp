// The preferences file, as every start and every sensor worker reads it: opened, each preference
// read, then one written, as a start does. Whatever the file holds, this must neither crash nor
// throw: a file that cannot be parsed is moved aside and the defaults serve, a value of another
// type reads as its key's default.
// Input: the file's bytes.
#include "features/common/data/local/app_info_store.h"
#include "services/generic/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{

QTemporaryDir* folder;
int inputs = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    LogHub::setRootLevel(LogHub::levelAll);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A file of its own per input: the settings of one path are cached for the whole process.
    const QString path = folder->filePath(QStringLiteral("preferences-%1.ini").arg(++inputs));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(data), qint64(size)) < 0)
        std::abort();
    file.close();

    AppInfoStore store(path);
    store.init();
    store.get();
    store.eraseSensorData();
    store.trackLogsInFile();
    store.save(2231);

    for (const QString& name : QDir(folder->path()).entryList(QDir::Files))
        QFile::remove(folder->filePath(name));
    return 0;
}
