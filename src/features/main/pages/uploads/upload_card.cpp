/*
 * Shows one upload as a frame whose left border takes the colour of the upload's status. A
 * wrapping row holds a status area, the time, athlete and sensor labels, and a more button.
 * setUpload refreshes the card in place: labels and border change on every call, but the status
 * area is rebuilt only when the status changes. Retry and more clicks go to the UploadsCubit with
 * the card's current upload.
 */
#include "features/main/pages/uploads/upload_card.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/own_texts.h"
#include "features/common/ui/custom/more_button.h"
#include "features/common/ui/custom/utils/formatters.h"
#include "features/common/ui/generic/wrapping_row_layout.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/main/pages/uploads/uploads_cubit.h"
#include "services/generic/crash/spawn.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace
{

// Names shorten with "…" where the card is too narrow for them; the time wraps.
PlainLabel::Settings cardText(int size, int weight, QRgb colour, bool elide)
{
    return {.size = size, .weight = weight, .colour = colour, .elide = elide, .scaled = true};
}

} // namespace

// Every status has a colour. The return after the switch covers values outside the enum.
QColor UploadCard::statusColour(UploadStatus status)
{
    switch (status) {
    case UploadStatus::inProgress:
        return QColor::fromRgba(AppColors::primary);
    case UploadStatus::success:
        return QColor::fromRgba(AppColors::success);
    case UploadStatus::error:
        return QColor::fromRgba(AppColors::red);
    case UploadStatus::cancelled:
        return QColor::fromRgba(AppColors::mustard);
    }
    return QColor::fromRgba(AppColors::red);
}

// `upload_` is set in the initialiser list, so the final setUpload call sees no status change and
// keeps the status area just built. The labels are created empty and filled by that call.
UploadCard::UploadCard(const Upload& upload, UploadsCubit& cubit, bool use24HourFormat, QWidget* parent)
    : QFrame(parent), upload_(upload), cubit_(cubit), row_(new WrappingRowLayout(this)),
      time_(PlainLabel::create(QString(), cardText(12, 400, AppColors::secondaryText, false), this)),
      athlete_(PlainLabel::create(QString(), cardText(16, 600, AppColors::dark, true), this)),
      sensor_(PlainLabel::create(QString(), cardText(13, 400, AppColors::dark, true), this)),
      more_(new MoreButton(
          [this] {
              const Upload upload = upload_; // the request may bring this card a new state
              cubit_.moreRequested(upload);
          },
          this))
{
    setObjectName(QStringLiteral("uploadCard"));
    // The right margin is half the others, so the more button sits closer to the edge.
    row_->setContentsMargins(AppThemeExt::scaled(this, 8), AppThemeExt::scaled(this, 8), AppThemeExt::scaled(this, 4),
                             AppThemeExt::scaled(this, 8));
    // Reads `upload_`, which the initialiser list has already set.
    statusArea_ = buildStatusArea();
    row_->addWidget(statusArea_);

    auto* details = new QVBoxLayout;
    details->setSpacing(AppThemeExt::scaled(this, 2));
    details->addWidget(time_);
    details->addWidget(athlete_);
    details->addWidget(sensor_);
    // In a narrow list the details go under the action area and the more button.
    row_->addLayout(details, true, true);
    row_->addWidget(more_, Qt::AlignVCenter);
    setUpload(upload, use24HourFormat);
}

void UploadCard::setUpload(const Upload& upload, bool use24HourFormat)
{
    // Compared before `upload_` is overwritten; afterwards the old status is gone.
    const bool statusChanged = upload.status != upload_.status;
    upload_ = upload;
    // The border colour follows the new status on each call, even when the status area is kept.
    setStyleSheet(QStringLiteral("#uploadCard { background: %1; border-radius: 8px; border-left: 6px solid %2; }")
                      .arg(QColor::fromRgba(AppColors::white).name())
                      .arg(statusColour(upload_.status).name()));
    if (statusChanged) {
        QWidget* area = buildStatusArea();
        // The new area takes the old one's place in the row, so the layout order stays the same.
        row_->replace(statusArea_, area);
        statusArea_->hide(); // out of sight and out of the tab order at once
        statusArea_->deleteLater();
        statusArea_ = area;
    }
    time_->setText(formatDateTime(upload_.uploadDateTime.toLocalTime(), use24HourFormat));
    // An upload without an athlete shows an empty line.
    athlete_->setText(upload_.athlete ? upload_.athlete->name() : QString());
    sensor_->setText(upload_.sensorName);
    more_->setAccessibleName(OwnTexts::moreFor(upload_.sensorName));
}

// Builds a fresh area for `upload_`'s current status, parented to the card; the caller places it
// in the row.
QWidget* UploadCard::buildStatusArea()
{
    const Upload& upload = upload_;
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
    // Error and cancelled share the same retry button.
    case UploadStatus::error:
    case UploadStatus::cancelled: {
        auto* retry = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), AppTexts::tryAgain(), area);
        retry->setAccessibleName(AppTexts::tryAgain());
        retry->setFlat(true);
        retry->setStyleSheet(textStyle);
        // Reads `upload_` at click time, so a retry after later setUpload calls sends the newest
        // upload.
        connect(retry, &QPushButton::clicked, this, [this] { spawn(cubit_.tryAgainRequested(upload_)); });
        column->addWidget(retry, 0, Qt::AlignCenter);
        break;
    }
    }
    return area;
}
