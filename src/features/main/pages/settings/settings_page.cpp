/*
 * Builds the settings tab's widgets once in the constructor and then redraws them from each
 * SettingsCubit state through render. The user card, logo tile, keep-uploads card, export and
 * import tiles and version area sit in a scroll area, which sits inside a modal progress HUD that
 * shows the state's busy flag. Every control forwards to the cubit through a guarded pointer.
 * Coroutine requests are started with spawn, so the click handler returns at once. The builders
 * must run before the first render, because they set the member widgets that render writes to.
 */
#include "features/main/pages/settings/settings_page.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "app/own_texts.h"
#include "features/common/ui/generic/wrapping_row_layout.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_dropdown.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/common/ui/semi_custom/plain_rows.h"
#include "features/common/ui/semi_custom/plain_text_button.h"
#include "features/main/pages/settings/settings_cubit.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Titles wrap in a narrow window; the user's name and address shorten with "…".
PlainLabel::Settings settingsText(int size, int weight, bool elide = false)
{
    return {.size = size, .weight = weight, .elide = elide, .scaled = true};
}

// Function-local static, so one logger is created on first use and every page shares it.
const Logger& settingsPageLog()
{
    static const Logger logger(QStringLiteral("SettingsPage"));
    return logger;
}

// Icon-only flat button, so the name serves as both accessible name and tooltip. The icon is 24
// units scaled to the parent. The action is connected with the parent as context, so the
// connection ends when the parent is destroyed.
QPushButton* settingsIconButton(const QIcon& icon, const QString& name, std::function<void()> action, QWidget* parent)
{
    auto* button = new QPushButton(icon, QString(), parent);
    button->setFlat(true);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setIconSize(QSize(AppThemeExt::scaled(parent, 24), AppThemeExt::scaled(parent, 24)));
    QObject::connect(button, &QPushButton::clicked, parent, std::move(action));
    return button;
}

// The object name and the `#settingsBox` selector keep background and radius on the box itself
// instead of cascading to its child widgets. WA_StyledBackground is needed for a plain QWidget to
// paint a style-sheet background. QColor::name() gives #RRGGBB, so any alpha in the colour is
// dropped.
QWidget* roundedBox(QWidget* parent, QRgb colour)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("settingsBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(
        QStringLiteral("#settingsBox { background: %1; border-radius: 8px; }").arg(QColor::fromRgba(colour).name()));
    return box;
}

} // namespace

// `cubit_` is a QPointer, so every handler below checks it before use. The raw `cubit` argument is
// dereferenced directly for the connection and the first render, so it must not be null.
SettingsPage::SettingsPage(SettingsCubit* cubit, QWidget* parent) : QWidget(parent), cubit_(cubit)
{
    // Created without a parent; the scroll area takes it over in setWidget further down.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    content->setStyleSheet(
        QStringLiteral("#settingsContent { background: %1; }").arg(QColor::fromRgba(AppColors::white).name()));
    auto* column = new QVBoxLayout(content);
    const int margin = AppThemeExt::scaled(this, 16);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(AppThemeExt::scaled(this, 12));
    column->addWidget(userCard());
    column->addWidget(logoTile());
    column->addWidget(keepUploadsCard());
    // The export tile has no footer, so only its title sits left of the button.
    column->addWidget(tile(AppTexts::exportAssignments(), nullptr,
                           settingsIconButton(
                               style()->standardIcon(QStyle::SP_ArrowUp), AppTexts::exportAssignments(),
                               [this] {
                                   if (cubit_)
                                       spawn(cubit_->exportAssignmentsRequested());
                               },
                               this)));
    column->addWidget(importTile());
    column->addWidget(versionArea());
    column->addStretch(1);

    // The check box below the import title comes after the import button.
    QWidget::setTabOrder(importButton_, overwrite_);

    // Resizable, so the content follows the viewport width and the wrapping rows inside it can
    // wrap.
    auto* scroll = new QScrollArea;
    scroll->setFocusPolicy(Qt::NoFocus); // the keyboard goes to the controls, not the frame
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    // The HUD wraps the scroll area and starts not busy; render sets it from `isActionInProgress`
    // on every state.
    hud_ = ModalProgressHUD::create(false, scroll, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hud_);

    // Connected with the page as context, so updates stop when the page is destroyed.
    connect(cubit, &CubitBase::stateChanged, this, [this] {
        if (cubit_)
            render(cubit_->state());
    });
    // Draws the state the cubit already holds, since stateChanged only reports later changes.
    render(cubit->state());
}

QWidget* SettingsPage::userCard()
{
    auto* card = roundedBox(this, AppColors::pageBackground);
    // In a narrow window "Log out" goes under the user.
    auto* row = new WrappingRowLayout(card);
    auto* texts = new QVBoxLayout;
    // Both labels start empty and are filled by render.
    userName_ = PlainLabel::create(QString(), settingsText(16, 600, true), card);
    userEmail_ = PlainLabel::create(QString(), settingsText(13, 300, true), card);
    texts->addWidget(userName_);
    texts->addWidget(userEmail_);
    row->addLayout(texts, false, true);
    auto* logOut = PlainElevatedButton::create({.action =
                                                    [this] {
                                                        if (cubit_)
                                                            cubit_->signOutRequested();
                                                    },
                                                .label = AppTexts::logOut(),
                                                .minWidth = 0},
                                               card);
    logOut->setAccessibleName(AppTexts::logOut());
    row->addWidget(logOut, Qt::AlignRight | Qt::AlignVCenter, true);
    return card;
}

// The title and optional footer are stacked in a column with stretch 1, which pushes the button to
// the right edge. The 48-unit minimum height keeps tiles without a footer from shrinking.
QWidget* SettingsPage::tile(const QString& title, QWidget* footer, QPushButton* button)
{
    auto* box = roundedBox(this, AppColors::lightGrey);
    box->setMinimumHeight(AppThemeExt::scaled(this, 48));
    auto* row = new QHBoxLayout(box);
    auto* texts = new QVBoxLayout;
    texts->addWidget(PlainLabel::create(title, settingsText(15, 500), box));
    if (footer)
        texts->addWidget(footer);
    row->addLayout(texts, 1);
    row->addWidget(button);
    return box;
}

QWidget* SettingsPage::logoTile()
{
    auto* edit = settingsIconButton(
        style()->standardIcon(QStyle::SP_DialogOpenButton), OwnTexts::editTeamLogo(),
        [this] {
            if (cubit_)
                spawn(cubit_->customLogoEditRequested());
        },
        this);
    QWidget* box = tile(AppTexts::teamLogo(), nullptr, edit);
    // The logo sits between the title and the edit button.
    auto* row = static_cast<QHBoxLayout*>(box->layout());
    // Stays empty until render adds a logo widget for a set path.
    logoSlot_ = new QHBoxLayout;
    row->insertLayout(1, logoSlot_);
    return box;
}

QWidget* SettingsPage::keepUploadsCard()
{
    auto* card = roundedBox(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(card);
    // In a narrow window the choice goes under its title.
    auto* row = new WrappingRowLayout;
    row->addWidget(PlainLabel::create(AppTexts::keepAsiFiles(), settingsText(15, 500), card), Qt::AlignVCenter, false,
                   true);
    // `choices.value(2)` is the third item, 14 days, which matches the state's default
    // `numDaysKeepUploads`. QList::value gives a default item if the index is out of range.
    const QList<PlainDropdownItem<int>> choices = SettingsState::keepUploadsChoices();
    numDays_ = makePlainDropdown<int>(
        choices, choices.value(2), AppThemeExt::scaled(this, 15), AppThemeExt::scaled(this, 15), 120,
        [this](const PlainDropdownItem<int>& item) {
            if (cubit_)
                cubit_->numDaysChanged(item.value);
        },
        card);
    numDays_->widget()->setAccessibleName(AppTexts::keepAsiFiles());
    row->addWidget(numDays_->widget(), Qt::AlignRight | Qt::AlignVCenter, true);
    column->addLayout(row);
    column->addWidget(PlainDivider::create(QColor::fromRgba(AppColors::lightGrey), card));
    // The cubit asks for confirmation first; the click itself deletes nothing.
    auto* deleteAll = PlainOutlinedButton::create({.action =
                                                       [this] {
                                                           if (cubit_)
                                                               cubit_->deleteAllUploadsRequested();
                                                       },
                                                   .label = AppTexts::deleteAllAsiFiles()},
                                                  card);
    deleteAll->setAccessibleName(AppTexts::deleteAllAsiFiles());
    column->addWidget(deleteAll);
    return card;
}

QWidget* SettingsPage::importTile()
{
    // Starts ticked, like the state's default; render then sets it from the state on every
    // emission.
    overwrite_ =
        PlainCheckbox::create({.ticked = true,
                               .label = PlainLabel::create(AppTexts::overwriteConflict(), settingsText(12, 300), this),
                               .action =
                                   [this] {
                                       if (cubit_)
                                           cubit_->overwriteInCaseOfConflictToggled();
                                   },
                               .gap = 8,
                               .boxScale = 0.8},
                              this);
    overwrite_->setAccessibleName(AppTexts::overwriteConflict());
    auto* button = settingsIconButton(
        style()->standardIcon(QStyle::SP_ArrowDown), AppTexts::importAssignments(),
        [this] {
            if (cubit_)
                spawn(cubit_->importAssignmentsRequested());
        },
        this);
    // Kept for the tab order set in the constructor, which puts this button before the check box.
    importButton_ = button;
    return tile(AppTexts::importAssignments(), overwrite_, button);
}

QWidget* SettingsPage::versionArea()
{
    auto* area = new QWidget(this);
    auto* column = new QVBoxLayout(area);
    auto* check = new PlainTextButton({.action =
                                           [this] {
                                               if (cubit_)
                                                   spawn(cubit_->checkForUpdatesRequested());
                                           },
                                       .label = AppTexts::checkForUpdates()},
                                      area);
    check->setAccessibleName(AppTexts::checkForUpdates());
    column->addWidget(check, 0, Qt::AlignHCenter);
    // Shows the short version of an empty name until the first render sets `versionName`. Each tap
    // goes to devRequested, which counts taps toward the developer tools.
    version_ = new PlainTextButton({.action =
                                        [this] {
                                            if (cubit_)
                                                cubit_->devRequested();
                                        },
                                    .label = OwnTexts::versionShort(QString())},
                                   area);
    version_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::grey).name()));
    column->addWidget(version_, 0, Qt::AlignHCenter);
    return area;
}

// Runs on every emitted state and updates the existing widgets in place. Only the logo widget is
// ever replaced.
void SettingsPage::render(const SettingsState& state)
{
    // Logs the whole state on each call.
    settingsPageLog().info(QStringLiteral("rebuild state=") + state.toString());
    hud_->setBusy(state.isActionInProgress);
    userName_->setText(state.user.name());
    userEmail_->setText(state.user.emailAddress);
    // Rebuilds the logo when the shown path differs from the state's path, or when a path is set
    // but no logo widget exists. Two empty optionals compare equal, so a tab with no logo is left
    // alone.
    if (state.customLogoPath != shownLogoPath_ || (!logo_ && state.customLogoPath)) {
        // Destroyed later by the event loop; the layout drops the widget when it is destroyed.
        if (logo_)
            logo_->deleteLater();
        logo_ = nullptr;
        if (state.customLogoPath) {
            // Parented to the page and placed in the slot between the title and the edit button.
            logo_ = UniversalImage::create(*state.customLogoPath, std::nullopt, 96, 40, Qt::KeepAspectRatio, this);
            logo_->setAccessibleName(AppTexts::teamLogo());
            logoSlot_->addWidget(logo_);
        }
        shownLogoPath_ = state.customLogoPath;
    }
    // A stored value that is not a choice gets a fallback item with that value and no label. For
    // example, 7 days becomes {7, ""}.
    const auto selected = state.selectedNumDaysItem();
    numDays_->setItems(state.numDaysItems, selected.value_or(PlainDropdownItem<int>{state.numDaysKeepUploads, {}}));
    overwrite_->setTicked(state.overwriteInCaseOfConflict);
    version_->setText(OwnTexts::versionShort(state.versionName));
    // The visible text is the short form; screen readers get the full version text.
    version_->setAccessibleName(OwnTexts::version(state.versionName));
}
