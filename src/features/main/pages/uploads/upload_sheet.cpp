/*
 * Opens a sheet for one upload: the athlete name, the sensor, a file-size line, then action rows
 * chosen by status. Error gives try again and cancel, cancelled gives try again and delete, in
 * progress gives cancel, and every status ends with download. Each row passes the sheet's own copy
 * of the upload to the cubit. The file size is read after the sheet is shown.
 */
#include "features/main/pages/uploads/upload_sheet.h"

#include "app/app_texts.h"
#include "features/common/ui/custom/utils/formatters.h"
#include "features/common/ui/generic/app_icons.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/main/pages/uploads/uploads_cubit.h"
#include "services/generic/crash/spawn.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QTimer>

// The upload is stored by value, so the rows act on the upload as it was when the sheet opened.
UploadSheet::UploadSheet(Upload upload, UploadsCubit& cubit, std::optional<QString> recordingPath, QWidget* parent)
    : PlainSheet({}, parent), upload_(std::move(upload)), cubit_(cubit)
{
    // Lines wrap: a long name stays whole in a narrow window.
    addLine(PlainLabel::create(upload_.athlete ? upload_.athlete->name() : QString(),
                               {.size = 18, .weight = 600, .scaled = true}, this));
    addLine(PlainLabel::create(AppTexts::sensorName(upload_.sensorName), {}, this));
    // Hidden until readFileSize finds the file; a missing file leaves it hidden.
    size_ = new QLabel(this);
    size_->hide();
    addLine(size_);

    const UploadStatus status = upload_.status;
    // Try again appears only for error and cancelled, never for in progress or success.
    const bool failed = status == UploadStatus::error || status == UploadStatus::cancelled;
    if (failed)
        addRow(style()->standardIcon(QStyle::SP_BrowserReload), AppTexts::tryAgain(),
               [this] { spawn(cubit_.tryAgainRequested(upload_)); });
    // Cancel appears for in progress and error; delete below appears only for cancelled.
    if (status == UploadStatus::inProgress || status == UploadStatus::error)
        addRow(style()->standardIcon(QStyle::SP_DialogCancelButton), AppTexts::cancel(),
               [this] { cubit_.cancelUploadRequested(upload_); });
    if (status == UploadStatus::cancelled)
        addRow(AppIcons::delete_(), AppTexts::delete_(), [this] { cubit_.deleteUploadRequested(upload_); });
    addRow(style()->standardIcon(QStyle::SP_ArrowDown), AppTexts::downloadAsiFile(),
           [this] { spawn(cubit_.shareAsiFileRequested(upload_)); });

    // Read after the sheet is shown; the row appears only if the sheet is still open then.
    if (recordingPath)
        QTimer::singleShot(0, this, [this, path = *recordingPath] { readFileSize(path); });
}

// File size in bytes divided by 1024, for example 2048 bytes gives 2.0 KB. It returns early if the
// file no longer exists.
void UploadSheet::readFileSize(const QString& recordingPath)
{
    const QFileInfo file(recordingPath);
    if (!file.exists())
        return;
    kilobytes_ = double(file.size()) / 1024;
    size_->setText(AppTexts::fileSize(formatFileSize(*kilobytes_)));
    size_->show();
}

// Wraps a fixed icon as a factory that ignores the colour argument, so the row shows the same icon
// in any colour.
void UploadSheet::addRow(const QIcon& icon, const QString& label, std::function<void()> operation)
{
    addAction({[icon](QColor) { return icon; }, label, std::move(operation)});
}
