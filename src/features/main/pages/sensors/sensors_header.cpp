/*
 * Builds the header of the sensors tab. A hidden new-version banner comes first, and its button
 * asks the cubit for an update check. Below it are three label and value rows: the activity
 * drop-down, the firmware version and the auto-run drop-down. Choices in the drop-downs go
 * straight to the cubit, and render() later brings the widgets in line with the state. render
 * resets a drop-down's items only when its list or selection differs from what is shown.
 */
#include "features/main/pages/sensors/sensors_header.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/wrapping_row_layout.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/main/pages/sensors/sensors_cubit.h"
#include "features/main/pages/sensors/sensors_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

constexpr double dropdownFont = 16;
constexpr double dropdownMinWidth = 160;

// A drop-down entry that matches none of the entries: nothing is shown as chosen.
PlainDropdownItem<QString> noActivity()
{
    return {QString(), QString()};
}

} // namespace

SensorsHeader::SensorsHeader(SensorsCubit& cubit, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    banner_ = new QWidget(this);
    banner_->setObjectName(QStringLiteral("newVersionBanner"));
    banner_->setAttribute(Qt::WA_StyledBackground);
    // The banner colours come from the app colour constants, turned from RGBA into a #rrggbb
    // colour name for the style sheet.
    banner_->setStyleSheet(
        QStringLiteral("#newVersionBanner { background: %1; }").arg(QColor::fromRgba(AppColors::secondaryText).name()));
    auto* bannerRow = new QHBoxLayout(banner_);
    auto* bannerText = new QLabel(AppTexts::newVersionAvailable(), banner_);
    bannerText->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::white).name()));
    bannerText->setWordWrap(true);
    bannerRow->addWidget(bannerText, 1);
    update_ = new QPushButton(AppTexts::update(), banner_);
    update_->setProperty("kit", "text");
    update_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::white).name()));
    update_->setAccessibleName(AppTexts::update());
    bannerRow->addWidget(update_);
    banner_->hide();
    column->addWidget(banner_);
    connect(update_, &QPushButton::clicked, &cubit, &SensorsCubit::updateVersionRequested);

    auto* rows = new QVBoxLayout();
    // The padding is 16 across and 8 down before the theme's scaling.
    const int padding = AppThemeExt::scaled(this, 16);
    rows->setContentsMargins(padding, AppThemeExt::scaled(this, 8), padding, AppThemeExt::scaled(this, 8));
    // The activity drop-down starts with no items and nothing chosen; the first render fills it.
    activities_ = makePlainDropdown<QString>(
        {}, noActivity(), dropdownFont, dropdownFont, dropdownMinWidth,
        [&cubit](const PlainDropdownItem<QString>& item) { cubit.activityChanged(item.value); }, this);
    activities_->widget()->setAccessibleName(AppTexts::currentActivity());
    firmwareVersion_ = PlainLabel::create(
        QString(), {.size = 16, .wrap = false, .alignment = Qt::AlignRight | Qt::AlignVCenter}, this);
    // The auto-run drop-down starts on its first entry until render shows the stored choice.
    autorunActions_ = makePlainDropdown<AutorunAction>(
        SensorsState::autorunActionItems(), SensorsState::autorunActionItems().first(), dropdownFont, dropdownFont,
        dropdownMinWidth, [&cubit](const PlainDropdownItem<AutorunAction>& item) { cubit.autoRunChanged(item.value); },
        this);
    autorunActions_->widget()->setAccessibleName(AppTexts::autorunAction());
    const std::pair<QString, QWidget*> lines[] = {
        {AppTexts::currentActivity(), activities_->widget()},
        {AppTexts::firmwareVersion(), firmwareVersion_},
        {AppTexts::autorunAction(), autorunActions_->widget()},
    };
    // In a narrow window a value goes under its label.
    for (const auto& [label, value] : lines) {
        auto* row = new WrappingRowLayout();
        row->addWidget(PlainLabel::create(label, {.size = 16, .colour = AppColors::secondaryText, .wrap = false}, this),
                       Qt::AlignVCenter, false, true);
        row->addWidget(value, Qt::AlignRight | Qt::AlignVCenter, true);
        rows->addLayout(row);
    }
    column->addLayout(rows);
}

void SensorsHeader::render(const SensorsState& state)
{
    banner_->setVisible(state.newVersionAvailable);
    const QList<PlainDropdownItem<QString>> activities = state.activityItems();
    const PlainDropdownItem<QString> activity = state.currentActivityItem().value_or(noActivity());
    // shownActivities_ holds the last list handed over, so an equal list with the same selection
    // skips setItems. A new list or a different selected item sets both.
    if (activities != shownActivities_ || !(activity == activities_->selected())) {
        activities_->setItems(activities, activity);
        shownActivities_ = activities;
    }
    // Without a kept package, the version shows as "--".
    firmwareVersion_->setText(state.firmwareInfo ? state.firmwareInfo->version : QStringLiteral("--"));
    const PlainDropdownItem<AutorunAction> autorun = state.currentAutorunActionItem();
    // The auto-run items are always the same list, so only the selection is compared.
    if (!(autorun == autorunActions_->selected()))
        autorunActions_->setItems(SensorsState::autorunActionItems(), autorun);
}
