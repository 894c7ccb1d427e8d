/*
 * Builds the migration notice once: a title, a rich-text subtitle and a button at the bottom.
 * Stretches centre the text block above the button. The button reaches the cubit through a guarded
 * pointer, so a press after the cubit is gone does nothing.
 */
#include "features/common/pages/migrated/migrated_page.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "features/common/pages/migrated/migrated_cubit.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "services/generic/logger.h"

#include <QLabel>
#include <QVBoxLayout>

MigratedPage::MigratedPage(MigratedCubit& cubit, QWidget* parent) : QWidget(parent), cubit_(&cubit), button_(nullptr)
{
    setObjectName(QStringLiteral("migratedPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#migratedPage { background: %1; }").arg(QColor::fromRgba(AppColors::pageBackground).name()));
    // The state never changes: this is its one build.
    Logger("MigratedPage").info(QStringLiteral("rebuild state=") + cubit.state().toString());

    auto* title =
        PlainLabel::create(AppTexts::migratedTitle(), {.size = 20, .weight = 600, .alignment = Qt::AlignCenter}, this);
    auto* subtitle = new QLabel(this);
    subtitle->setObjectName(QStringLiteral("migratedSubtitle"));
    subtitle->setTextFormat(Qt::RichText);
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setFont(AppThemeData::font(16));
    // The subtitle is HTML-escaped before its newlines become <br>, so characters such as < stay
    // literal while the line breaks still show in rich text.
    subtitle->setText(QStringLiteral("<div style=\"line-height: 140%;\">") +
                      AppTexts::migratedSubtitle().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                      QStringLiteral("</div>"));
    // The accessible name takes the plain text rather than the markup, so a screen reader hears no
    // tags.
    subtitle->setAccessibleName(AppTexts::migratedSubtitle());
    button_ = PlainElevatedButton::create({.action =
                                               [this] {
                                                   if (cubit_)
                                                       cubit_->nextRequested();
                                               },
                                           .label = AppTexts::gotIt()});

    // Two equal stretches, one above the title and one below the subtitle, keep the text block
    // centred; the button sits under the second stretch at the bottom.
    auto* column = new QVBoxLayout(this);
    const int margin = AppThemeExt::scaled(this, 25);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(title);
    column->addSpacing(AppThemeExt::scaled(this, 32));
    column->addWidget(subtitle);
    column->addStretch(1);
    column->addWidget(button_);
}
