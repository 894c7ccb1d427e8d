#include "features/main/pages/uploads/upload_sheet.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "features/common/ui/custom/utils/formatters.h"
#include "features/common/ui/generic/app_icons.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/main/pages/uploads/uploads_cubit.h"
#include "services/generic/crash/spawn.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

UploadSheet::UploadSheet(Upload upload, UploadsCubit& cubit, std::optional<QString> recordingPath, QWidget* parent)
    : QWidget(parent), upload_(std::move(upload)), cubit_(cubit)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppThemeExt::scaled(this, 16), AppThemeExt::scaled(this, 8),
                               AppThemeExt::scaled(this, 16), AppThemeExt::scaled(this, 16));
    auto* handle = new QWidget(this);
    handle->setFixedSize(AppThemeExt::scaled(this, 40), AppThemeExt::scaled(this, 4));
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(QColor::fromRgba(AppColors::lightGrey).name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto* name = new QLabel(upload_.athlete ? upload_.athlete->name() : QString(), this);
    name->setFont(AppThemeData::font(AppThemeExt::scaled(this, 18), 600));
    column->addWidget(name);
    column->addWidget(new QLabel(AppTexts::sensorName(upload_.sensorName), this));
    size_ = new QLabel(this);
    size_->hide();
    column->addWidget(size_);

    const UploadStatus status = upload_.status;
    const bool failed = status == UploadStatus::error || status == UploadStatus::cancelled;
    if (failed)
        addRow(style()->standardIcon(QStyle::SP_BrowserReload), AppTexts::tryAgain(),
               [this] { spawn(cubit_.tryAgainRequested(upload_)); });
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

void UploadSheet::readFileSize(const QString& recordingPath)
{
    const QFileInfo file(recordingPath);
    if (!file.exists())
        return;
    kilobytes_ = double(file.size()) / 1024;
    size_->setText(AppTexts::fileSize(formatFileSize(*kilobytes_)));
    size_->show();
}

void UploadSheet::addRow(const QIcon& icon, const QString& label, std::function<void()> operation)
{
    auto* row = new QPushButton(icon, label, this);
    row->setFlat(true);
    row->setAccessibleName(label);
    row->setStyleSheet(QStringLiteral("text-align: left; padding: 12px 4px;"));
    connect(row, &QPushButton::clicked, this, [this, operation = std::move(operation)] {
        // Copies: closing deletes this sheet later, and the operation runs on its own.
        const auto run = operation;
        OverlayRoute::closeFrom(this);
        run();
    });
    layout()->addWidget(row);
}
