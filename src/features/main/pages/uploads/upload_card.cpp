#include "features/main/pages/uploads/upload_card.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "features/common/ui/custom/more_button.h"
#include "features/common/ui/custom/utils/formatters.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/main/pages/uploads/uploads_cubit.h"
#include "services/generic/crash/spawn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace
{

PlainLabel::Settings cardText(int size, int weight, QRgb colour)
{
    return {.size = size, .weight = weight, .colour = colour, .wrap = false, .scaled = true};
}

} // namespace

QColor UploadCard::statusColour(UploadStatus status)
{
    switch (status) {
    case UploadStatus::inProgress:
        return QColor::fromRgba(0xFF15759E);
    case UploadStatus::success:
        return QColor::fromRgba(0xFF7AA534);
    case UploadStatus::error:
        return QColor::fromRgba(AppColors::red);
    case UploadStatus::cancelled:
        return QColor::fromRgba(0xFFD5B60A);
    }
    return QColor::fromRgba(AppColors::red);
}

UploadCard::UploadCard(const Upload& upload, UploadsCubit& cubit, bool use24HourFormat, QWidget* parent)
    : QFrame(parent)
{
    const QString colour = statusColour(upload.status).name();
    setObjectName(QStringLiteral("uploadCard"));
    setStyleSheet(QStringLiteral("#uploadCard { background: white; border-radius: 8px; border-left: 6px solid %1; }")
                      .arg(colour));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppThemeExt::scaled(this, 8), AppThemeExt::scaled(this, 8), AppThemeExt::scaled(this, 4),
                            AppThemeExt::scaled(this, 8));
    row->addWidget(buildStatusArea(upload, cubit));

    auto* details = new QVBoxLayout;
    details->setSpacing(AppThemeExt::scaled(this, 2));
    details->addWidget(PlainLabel::create(formatDateTime(upload.uploadDateTime.toLocalTime(), use24HourFormat),
                                          cardText(12, 400, AppColors::secondaryText), this));
    details->addWidget(PlainLabel::create(upload.athlete ? upload.athlete->name() : QString(),
                                          cardText(16, 600, AppColors::dark), this));
    details->addWidget(PlainLabel::create(upload.sensorName, cardText(13, 400, AppColors::dark), this));
    row->addLayout(details, 1);

    auto* more = new MoreButton([&cubit, upload] { cubit.moreRequested(upload); }, this);
    more->setAccessibleName(QStringLiteral("More for %1").arg(upload.sensorName));
    row->addWidget(more);
}

QWidget* UploadCard::buildStatusArea(const Upload& upload, UploadsCubit& cubit)
{
    const QColor colour = statusColour(upload.status);
    const QString textStyle = QStringLiteral("color: %1;").arg(colour.name());
    auto* area = new QWidget(this);
    area->setMinimumWidth(AppThemeExt::scaled(this, 84));
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignCenter);
    switch (upload.status) {
    case UploadStatus::success: {
        auto* mark = new QLabel(area);
        mark->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(AppThemeExt::scaled(this, 24)));
        mark->setAccessibleName(AppTexts::uploaded());
        column->addWidget(mark, 0, Qt::AlignCenter);
        break;
    }
    case UploadStatus::inProgress: {
        column->addWidget(CircularProgress::create(colour, 16, area), 0, Qt::AlignCenter);
        auto* text = new QLabel(AppTexts::uploading(), area);
        text->setStyleSheet(textStyle);
        column->addWidget(text, 0, Qt::AlignCenter);
        break;
    }
    case UploadStatus::error:
    case UploadStatus::cancelled: {
        auto* retry = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), AppTexts::tryAgain(), area);
        retry->setAccessibleName(AppTexts::tryAgain());
        retry->setFlat(true);
        retry->setStyleSheet(textStyle);
        connect(retry, &QPushButton::clicked, this, [&cubit, upload] { spawn(cubit.tryAgainRequested(upload)); });
        column->addWidget(retry, 0, Qt::AlignCenter);
        break;
    }
    }
    return area;
}
