#pragma once

#include "features/common/utils/cubit.h"
#include "features/main/pages/dev/dev_state.h"

#include <QCoro/QCoroTask>

#include <optional>

class AppInfoStore;
class AppMessenger;
class Clock;
class FileStorageService;
class LauncherService;
class LocalStore;
class LogService;
class PickerService;

// State holder of the developer tools: the log-file and erase-after-download switches, saving a
// copy of the log file, and loading a firmware package of the developer's choice. UI thread;
// owned by the "Dev" route.
class DevCubit final : public Cubit<DevState>
{
    Q_OBJECT
public:
    struct Services {
        AppInfoStore& appInfo;
        AppMessenger& messenger;
        LogService& logService;
        LauncherService& launcher;
        PickerService& picker;
        LocalStore& localStore;
        FileStorageService& files;
        Clock& clock;
    };

    explicit DevCubit(Services services, QObject* parent = nullptr);

    void trackLogsChanged();
    void eraseSensorDataChanged();
    // Offers the log file in the save dialog as "Tavrick_Sync_desktop_logs_<yyMMdd_HH-mm-ss>.log";
    // a copy that cannot be made is shown as the generic message with the error under DETAILS.
    QCoro::Task<> sendLogsRequested();
    // Copies a picked firmware package into app-support and makes it the package of firmware
    // updates; a file that is no firmware package is refused with a message.
    QCoro::Task<> loadFirmwareRequested();

    // "appTavrick-0_16_1.zip" -> "0.16.1": the name up to its first "." split at "-", the second
    // piece with "_" read as ".". Throws std::invalid_argument when the name holds no "-".
    static QString firmwareVersionFromFileName(const QString& fileName);

private:
    // Copies and records the package; returns its version, or none when the file is no package.
    std::optional<QString> keepFirmware(const QString& pickedFile);

    AppInfoStore& appInfo_;
    AppMessenger& messenger_;
    LogService& logService_;
    LauncherService& launcher_;
    PickerService& picker_;
    LocalStore& localStore_;
    FileStorageService& files_;
    Clock& clock_;
};
