#pragma once

#include "app/navigator_host.h"
#include "features/common/ui/generic/utils/cubit.h"
#include "features/main/pages/uploads/uploads_state.h"

#include <QCoro/QCoroTask>

#include <functional>

class AppMessenger;
class AppNavigator;
class FileStorageService;
class LauncherService;
class LocalStore;
class ServiceRegistry;
class UploadFile;

// State holder of the uploads tab: follows the signed-in user's uploads in the local store and
// runs the requests of the tab and its sheet. UI thread; owned by the main route.
class UploadsCubit final : public Cubit<UploadsState>
{
    Q_OBJECT
public:
    // Builds the sheet that `moreRequested` shows; the page installs it, as only it knows widgets.
    using SheetFactory = std::function<WidgetBuilder(const Upload&)>;

    explicit UploadsCubit(ServiceRegistry& registry, QObject* parent = nullptr);
    // Stops following the uploads, then closes.
    void close() override;

    void setSheetFactory(SheetFactory factory) { sheetFactory_ = std::move(factory); }
    void moreRequested(const Upload& upload);
    QCoro::Task<> tryAgainRequested(Upload upload);
    void cancelUploadRequested(const Upload& upload);
    // Forgets the upload; its recording file stays on disk.
    void deleteUploadRequested(const Upload& upload);
    // Offers a copy of the recording under a readable name in the save dialog; a copy that cannot
    // be made is shown as the generic message with the error under DETAILS.
    QCoro::Task<> shareAsiFileRequested(Upload upload);
    // Where the upload's recording file lies.
    QString recordingPath(const Upload& upload) const;
    // Opens the cloud service's web application in the browser.
    QCoro::Task<> viewPerformanceRequested();

    // "ANNLIN_240305_14-07-09.asi": up to three letters of the first and of the last name of the
    // upload's athlete (upper case, accents removed, made safe for a file name), "_", the upload's
    // local time and the extension; without a known athlete only the time and the extension.
    static QString properAsiFileName(const Upload& upload, const QList<Athlete>& athletes, const QString& extension);

private:
    void uploadsChanged(const QList<Upload>& uploads);

    AppNavigator& navigator_;
    AppMessenger& messenger_;
    LauncherService& launcher_;
    LocalStore& localStore_;
    UploadFile& uploadFile_;
    FileStorageService& files_;
    SheetFactory sheetFactory_;
};
