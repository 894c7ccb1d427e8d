/*
 * Shows one of three pages in a stack: a spinner while in progress, an error page with message,
 * optional details button and retry, or content built anew by contentBuilder on each success.
 * render is the entry point: it keeps the focus following the view when it was inside, then lets
 * showState swap pages. The last error is kept, so the details button can open a sheet with it. It
 * starts on the spinner.
 */
#include "features/common/ui/generic/generic_refresh_container.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/focus_moves.h"
#include "features/common/ui/generic/generic_circular_progress.h"
#include "features/common/ui/generic/generic_plain_elevated_button.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/common/ui/semi_custom/error_details_sheet.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

GenericRefreshContainer::GenericRefreshContainer(Texts texts, std::function<QWidget*()> contentBuilder,
                                                 std::function<void()> onRetry, QColor spinnerColour, QWidget* parent)
    : QStackedWidget(parent), texts_(std::move(texts)), contentBuilder_(std::move(contentBuilder))
{
    spinnerPage_ = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage_);
    spinnerLayout->addWidget(new GenericCircularProgress(spinnerColour, -1, spinnerPage_), 0, Qt::AlignCenter);
    addWidget(spinnerPage_);

    errorPage_ = new QWidget(this);
    auto* outer = new QVBoxLayout(errorPage_);
    auto* panel = new QWidget(errorPage_);
    auto* column = new QVBoxLayout(panel);
    const int padding = AppThemeExt::scaled(parent, 16);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    auto* title = new QLabel(texts_.errorTitle, panel);
    title->setFont(AppThemeData::font(22, 400));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(AppThemeExt::scaled(parent, 16));
    message_ = new QLabel(panel);
    message_->setObjectName(QStringLiteral("refreshErrorMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    column->addWidget(message_);
    details_ = new QPushButton(texts_.details, panel);
    details_->setObjectName(QStringLiteral("refreshDetails"));
    details_->setProperty("kit", "text");
    details_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::red).name()));
    column->addWidget(details_, 0, Qt::AlignCenter);
    column->addSpacing(AppThemeExt::scaled(parent, 32));
    // An empty onRetry leaves the retry button disabled, as the elevated button does without an
    // action.
    retry_ = new GenericPlainElevatedButton({.action = std::move(onRetry), .label = texts_.retry}, panel);
    retry_->setObjectName(QStringLiteral("refreshRetry"));
    column->addWidget(retry_);
    outer->addStretch(1);
    outer->addWidget(panel);
    outer->addStretch(1);
    addWidget(errorPage_);
    // error_ is read at click time, so the sheet shows the latest error; missing details become an
    // empty string.
    connect(details_, &QPushButton::clicked, this, [this] {
        OverlayRoute::showSheet(window(),
                                new ErrorDetailsSheet(error_.errorMsg, error_.errorDetails.value_or(QString())));
    });
    render(RefreshStates::InProgress{});
}

void GenericRefreshContainer::render(const RefreshState& state)
{
    // A focus in here, or nowhere yet, follows what is shown: kept where it was if that stays, else
    // on the first control of the new view.
    QWidget* focus = window()->focusWidget();
    // It follows when nothing in the window has the focus yet, when the container itself has it,
    // or when a widget inside it has it.
    const bool follows = !focus || focus == this || isAncestorOf(focus);
    // Taken before showState, which may remove the old content.
    QWidget* had = FocusMoves::takeFrom(this);
    showState(state);
    if (follows)
        FocusMoves::giveBack(had, currentWidget());
}

void GenericRefreshContainer::showState(const RefreshState& state)
{
    if (std::holds_alternative<RefreshStates::Success>(state)) {
        // Without a builder, success shows an empty widget. The new content is built before the
        // old content is removed.
        QWidget* next = contentBuilder_ ? contentBuilder_() : new QWidget();
        if (content_) {
            removeWidget(content_);
            // deleteLater rather than delete, so the old content lives until control returns to
            // the event loop.
            content_->deleteLater();
        }
        content_ = next;
        addWidget(content_);
        setCurrentWidget(content_);
    } else if (const auto* error = std::get_if<RefreshStates::Error>(&state)) {
        error_ = *error;
        message_->setText(error->errorMsg);
        // Details show whenever the optional holds a value, even an empty string.
        details_->setVisible(error->errorDetails.has_value());
        setCurrentWidget(errorPage_);
    } else {
        // Any other state, InProgress included, shows the spinner.
        setCurrentWidget(spinnerPage_);
    }
}
