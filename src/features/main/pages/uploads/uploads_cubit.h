#pragma once

#include "app/navigator_host.h"
#include "features/common/ui/generic/utils/cubit.h"
#include "features/main/pages/uploads/uploads_state.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <initializer_list>
#include <optional>

class AppMessenger;
class AppNavigator;
class FileStorageService;
class LauncherService;
class LocalStore;
class UploadFile;

// State holder of the uploads tab: follows the signed-in user's uploads in the local store and
// runs the requests of the tab and its sheet. UI thread; owned by the main route.
class UploadsCubit final : public Cubit<UploadsState>
{
    Q_OBJECT
public:
    // Builds the sheet of an upload that `moreRequested` shows; the screen side supplies it.
    using SheetFactory = std::function<WidgetBuilder(const Upload&, UploadsCubit&)>;

    struct Services {
        AppNavigator& navigator;
        AppMessenger& messenger;
        LauncherService& launcher;
        LocalStore& localStore;
        UploadFile& uploadFile;
        FileStorageService& files;
        SheetFactory sheet;
        // The cloud service's web application.
        QString webAppUrl;
    };

    explicit UploadsCubit(Services services, QObject* parent = nullptr);
    // Stops following the uploads, then closes.
    void close() override;

    void moreRequested(const Upload& upload);
    // The requests below act on the upload as it is stored now, not on the copy a card or the
    // sheet shows, which may be older: an upload that has moved on meanwhile is left alone.
    // Sends again an upload that failed or was cancelled.
    QCoro::Task<> tryAgainRequested(Upload upload);
    // Cancels an upload that is in progress or failed.
    void cancelUploadRequested(const Upload& upload);
    // Forgets a cancelled upload; its recording file stays on disk.
    void deleteUploadRequested(const Upload& upload);
    // Offers a copy of the recording under a readable name in the save dialog; a copy that cannot
    // be made is shown as the generic message with the error under DETAILS.
    QCoro::Task<> shareAsiFileRequested(Upload upload);
    // Where the upload's recording file lies; none when its stored name is not a plain file name.
    std::optional<QString> recordingPath(const Upload& upload) const;
    // Opens the cloud service's web application in the browser.
    QCoro::Task<> viewPerformanceRequested();

    // "ANNLIN_240305_14-07-09.asi": up to three letters of the first and of the last name of the
    // upload's athlete (upper case, accents removed, made safe for a file name), "_", the upload's
    // local time and the extension; without a known athlete only the time and the extension.
    static QString properAsiFileName(const Upload& upload, const QList<Athlete>& athletes, const QString& extension);

private:
    void uploadsChanged(const QList<Upload>& uploads);
    // The stored upload with the id of `upload` when its status is one of `statuses`.
    std::optional<Upload> storedIn(const Upload& upload, std::initializer_list<UploadStatus> statuses) const;

    AppNavigator& navigator_;
    AppMessenger& messenger_;
    LauncherService& launcher_;
    LocalStore& localStore_;
    UploadFile& uploadFile_;
    FileStorageService& files_;
    SheetFactory sheetFactory_;
    QString webAppUrl_;
};
