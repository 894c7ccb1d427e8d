/*
 * Backs the developer screen: two switches that are shown at once and then stored, an export of
 * the log file, and loading a firmware package. Loading picks a zip, checks it is a package,
 * copies it into the app support folder unless it already is the kept copy, reads the version from
 * its file name, records both in the local store and waits for the store to reach disk before
 * reporting. Coroutines check a guarded pointer after each await because the cubit can be
 * destroyed meanwhile.
 */
#include "features/main/pages/dev/dev_cubit.h"

#include "app/app_messenger.h"
#include "app/app_texts.h"
#include "app/environment_failure.h"
#include "app/own_texts.h"
#include "features/common/data/local/app_info_store.h"
#include "features/common/utils/file_ext.h"
#include "features/main/data/local/local_store.h"
#include "features/main/data/utils/is_firmware_package.h"
#include "services/generic/clock.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/launcher_service.h"
#include "services/generic/log_service.h"
#include "services/generic/logger.h"
#include "services/generic/picker_service.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <stdexcept>

namespace
{

const Logger& devCubitLog()
{
    static const Logger logger(QStringLiteral("DevCubit"));
    return logger;
}

// A firmware package of the sensors is well below this; a larger file is not read into memory.
constexpr qint64 maxFirmwarePackageBytes = 64 << 20;

// The check that start-up applies to the package that comes with the app.
bool isPickedFirmwarePackage(const QString& path)
{
    QFile file(path);
    // An unreadable file throws rather than counting as not firmware, so the caller shows the read
    // error instead.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    // The size is checked first, so a file over the limit is never read.
    return file.size() <= maxFirmwarePackageBytes && isFirmwarePackage(file.readAll());
}

bool isPickedKeptCopy(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    // Comparing canonical paths treats the same file reached through a link or a relative part as
    // one; both files must exist.
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

} // namespace

DevCubit::DevCubit(Services services, QObject* parent)
    : Cubit(DevState{services.appInfo.trackLogsInFile(), services.appInfo.eraseSensorData()}, parent),
      appInfo_(services.appInfo), messenger_(services.messenger), logService_(services.logService),
      launcher_(services.launcher), picker_(services.picker), localStore_(services.localStore), files_(services.files),
      clock_(services.clock)
{
}

void DevCubit::trackLogsChanged()
{
    // Flips the shown value, so the toggle needs no argument.
    const bool value = !state().trackLogsInFile;
    safeEmit(DevState{value, state().eraseSensorData});
    // The log service switches first: a preference that cannot be stored still leaves the switch
    // working for this session, as shown.
    EnvironmentFailure::showIfFailed(messenger_, devCubitLog(), QStringLiteral("Failed to store the log file switch"),
                                     [&] {
                                         logService_.setTrackLogsInFile(value);
                                         appInfo_.saveTrackLogsInFile(value);
                                     });
}

void DevCubit::eraseSensorDataChanged()
{
    const bool value = !state().eraseSensorData;
    safeEmit(DevState{state().trackLogsInFile, value});
    // Not stored, the value still holds for this session (the next download reads it).
    EnvironmentFailure::showIfFailed(messenger_, devCubitLog(), QStringLiteral("Failed to store the erase switch"),
                                     [&] { appInfo_.saveEraseSensorData(value); });
}

QCoro::Task<> DevCubit::sendLogsRequested()
{
    const QString logFile = files_.appSupportFile(LogService::logFileName);
    // The saved name is a prefix, the local time as yyMMdd_HH-mm-ss, and the log file's own
    // extension, empty when it has none.
    const QString name = QStringLiteral("Tavrick_Sync_desktop_logs_") +
                         clock_.now().toLocalTime().toString(QStringLiteral("yyMMdd_HH-mm-ss")) + QLatin1Char('.') +
                         fileExtension(LogService::logFileName).value_or(QString());
    QPointer self(this);
    const std::optional<QString> failure = co_await launcher_.saveFile(logFile, name);
    // The launcher's error text is shown only if the cubit still lives.
    if (self && failure)
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), *failure);
}

QCoro::Task<> DevCubit::loadFirmwareRequested()
{
    QPointer self(this);
    const PickResult result = co_await picker_.pick(PickerFileType::zip);
    if (!self)
        co_return;
    if (const auto* failure = std::get_if<PickResults::Failure>(&result)) {
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), failure->errorDetails);
        co_return;
    }
    const auto* picked = std::get_if<PickResults::Success>(&result);
    // Any other result ends without a message.
    if (!picked)
        co_return;
    std::optional<QString> version;
    try {
        version = keepFirmware(picked->file);
        // Loaded once it is on disk.
        co_await localStore_.flushed();
        if (!self)
            co_return;
    } catch (const std::exception& e) {
        // A package that cannot be copied or recorded leaves the kept one in place.
        devCubitLog().warning(QStringLiteral("Failed to load firmware: ") + QString::fromStdString(e.what()));
        messenger_.showErrorSnackBar(AppTexts::genericErrorMsg(), QString::fromStdString(e.what()));
        co_return;
    }
    // No version means the file was not a firmware package; nothing was copied or recorded.
    if (!version) {
        devCubitLog().warning(QStringLiteral("Refused to load firmware: ") + picked->file +
                              QStringLiteral(" is not a firmware package"));
        messenger_.showErrorSnackBar(OwnTexts::notFirmware(fileName(picked->file)));
        co_return;
    }
    messenger_.showInfoSnackBar(AppTexts::firmwareLoaded(*version));
}

std::optional<QString> DevCubit::keepFirmware(const QString& pickedFile)
{
    if (!isPickedFirmwarePackage(pickedFile))
        return std::nullopt;
    const QString name = fileName(pickedFile);
    const QString target = files_.appSupportFile(name);
    // Picking the kept copy itself needs no copy (and must not truncate it).
    if (!isPickedKeptCopy(pickedFile, target))
        FileStorageService::copyFile(pickedFile, target);
    QString version;
    try {
        // A name without a version still loads, recorded as "unknown".
        version = firmwareVersionFromFileName(name);
    } catch (const std::exception& e) {
        devCubitLog().warning(QStringLiteral("Failed to extract firmware version from file name ") + name +
                              QStringLiteral(": ") + QString::fromStdString(e.what()));
        version = QStringLiteral("unknown");
    }
    // Recorded only after the copy, so a stored entry names a file already in place; the name, not
    // the path, is stored.
    localStore_.saveFirmwareInfo(FirmwareInfo{version, name});
    return version;
}

QString DevCubit::firmwareVersionFromFileName(const QString& fileName)
{
    // Example: "fw-1_2_3.zip" gives "1.2.3"; the name is cut at its first '.', so "fw-1.2.zip"
    // gives "1", and only the second '-' piece counts, so "fw-1-2.zip" gives "1".
    const QStringList pieces = fileName.section(QLatin1Char('.'), 0, 0).split(QLatin1Char('-'));
    // A name with no '-', such as "fw.zip", throws, which keepFirmware turns into "unknown".
    if (pieces.size() < 2)
        throw std::invalid_argument("the name has no \"-\" before the version");
    return QString(pieces[1]).replace(QLatin1Char('_'), QLatin1Char('.'));
}
