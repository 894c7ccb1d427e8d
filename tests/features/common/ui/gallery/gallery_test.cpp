/*
 * Lays out one of each kit component in a four-column grid inside a themed scaffold, shows the
 * window, and saves a screenshot as component_gallery.png; the only check is that the image was
 * written. Components are built first, and some are put into a chosen state (a validator that
 * always fails, a rendered error, a set page position). They are then registered with titles in a
 * list whose order sets their grid cells.
 */
#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "features/common/ui/custom/more_button.h"
#include "features/common/ui/generic/app_icons.h"
#include "features/common/ui/semi_custom/error_details_sheet.h"
#include "features/common/ui/semi_custom/info_dialog.h"
#include "features/common/ui/semi_custom/plain_app_bar.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_dropdown.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/common/ui/semi_custom/plain_page_view_indicator.h"
#include "features/common/ui/semi_custom/plain_rows.h"
#include "features/common/ui/semi_custom/plain_scaffold.h"
#include "features/common/ui/semi_custom/plain_text_button.h"
#include "features/common/ui/semi_custom/sure_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

// Puts a small grey caption above the component. Adding both to the box's layout gives the box
// ownership of them.
QWidget* titled(const QString& title, QWidget* component)
{
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    auto* caption = new QLabel(title);
    caption->setStyleSheet(QStringLiteral("color: #808080; font-size: 11px;"));
    column->addWidget(caption);
    column->addWidget(component);
    // The stretch keeps short components at the top, so cells in the same row line up.
    column->addStretch(1);
    return box;
}

// Renders every component of the kit into one picture under the build directory, to look at.
TEST(Gallery, RendersEveryComponentToAPicture)
{
    QWidget window;
    window.resize(1200, 900);
    AppThemeData::apply(window, AppTheme::initial());
    auto* grid = new QGridLayout();
    auto* body = new QWidget();
    body->setLayout(grid);
    auto* scaffold = new PlainScaffold(new PlainAppBar(QStringLiteral("Component gallery"), Qt::white), body,
                                       QColor::fromRgba(AppColors::pageBackground), &window);
    auto* root = new QVBoxLayout(&window);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold);

    using Item = PlainDropdownItem<int>;
    // Value 0 stands for the "forever" entry; days[1], the five-day item, is the one the drop-down
    // shows as chosen.
    const QList<Item> days{{1, AppTexts::oneDay()}, {5, AppTexts::fiveDays()}, {0, AppTexts::forever_()}};
    GenericPlainTextFormField::Settings email;
    email.hintText = AppTexts::email();
    // The validator rejects every input, so validate() on the next field shows its error state.
    email.validator = [](const QString&) { return std::optional<QString>(AppTexts::required()); };
    auto* invalidField = PlainTextFormField::create(email);
    invalidField->validate();
    GenericPlainTextFormField::Settings password;
    password.hintText = AppTexts::password();
    password.obscured = true;
    auto* progressBar = new QProgressBar();
    progressBar->setValue(40);
    // Neither container has content and both retry actions do nothing. This one renders an error
    // with a detail text; the next is left as created, which its title calls in progress.
    auto* refreshError = RefreshContainer::create(nullptr, [] {});
    refreshError->render(RefreshStates::Error{AppTexts::genericErrorMsg(), QStringLiteral("HTTP 500")});
    auto* refreshBusy = RefreshContainer::create(nullptr, [] {});
    auto* dots =
        new PlainPageViewIndicator(5, QColor::fromRgba(AppColors::primary), QColor::fromRgba(AppColors::lightGrey));
    // Position 1 of 5, so the current dot is not the first.
    dots->setPosition(1);
    auto* busyContent = new QLabel(QStringLiteral("content under a busy overlay"));
    busyContent->setMinimumHeight(80);
    auto* sure = SureDialog::create(AppTexts::sureSignOut(), [] {});
    sure->setStyleSheet(QStringLiteral("background: white;"));
    auto* info = InfoDialog::create(AppTexts::cloudAssignmentsTitle());
    info->setStyleSheet(QStringLiteral("background: white;"));

    std::vector<std::pair<QString, QWidget*>> components;
    const auto add = [&](const char* title, QWidget* widget) {
        components.emplace_back(QString::fromLatin1(title), widget);
    };
    add("PlainElevatedButton", PlainElevatedButton::create({.action = [] {}, .label = AppTexts::login()}));
    // With no action set, the button shows its disabled look.
    add("PlainElevatedButton (disabled)", PlainElevatedButton::create({.label = AppTexts::login()}));
    add("PlainOutlinedButton", PlainOutlinedButton::create({.action = [] {}, .label = AppTexts::deleteAllAsiFiles()}));
    add("PlainTextButton", new PlainTextButton({.action = [] {}, .label = AppTexts::forgotPassword()}));
    add("PlainCheckbox", PlainCheckbox::create({.ticked = true,
                                                .label = new QLabel(AppTexts::overwriteConflict()),
                                                .action = [] {},
                                                .gap = 8,
                                                .boxScale = 0.7}));
    add("PlainCheckbox (off)",
        PlainCheckbox::create({.label = new QLabel(AppTexts::overwriteConflict()), .action = [] {}, .gap = 8}));
    add("PlainRadio", PlainRadio::create(true, new QLabel(AppTexts::syncErase()), [] {}));
    // A null action gives the disabled radio.
    add("PlainRadio (disabled)", PlainRadio::create(false, new QLabel(AppTexts::none()), nullptr));
    add("PlainDropdown", makePlainDropdown<int>(days, days[1], 15, 15, 120, nullptr)->widget());
    add("PlainTextFormField", PlainTextFormField::create(password));
    add("PlainTextFormField (invalid)", invalidField);
    add("PlainPageViewIndicator", dots);
    add("PlainDivider", PlainDivider::create(QColor::fromRgba(AppColors::dark)));
    add("PlainIcon / PlainIconButton", PlainIconButton::create([] {}, AppIcons::delete_()));
    add("PlainSizedBox", PlainSizedBox::wrap(progressBar, &window));
    add("PlainContainer", new PlainContainer(PlainContainer::Settings{60.0, 40.0, QMargins(), QMargins(8, 8, 8, 8),
                                                                      QColor::fromRgba(AppColors::primary), nullptr}));
    add("CircularProgress", CircularProgress::create());
    add("MoreButton", new MoreButton([] {}));
    add("UniversalImage (blank)", UniversalImage::create(QString(), std::nullopt, 56.0, 56.0));
    add("ModalProgressHUD", ModalProgressHUD::create(true, busyContent));
    add("RefreshContainer (error)", refreshError);
    add("RefreshContainer (in progress)", refreshBusy);
    add("SureDialog", sure);
    add("InfoDialog", info);
    add("Error details sheet", new ErrorDetailsSheet(AppTexts::failureSync(), QStringLiteral("HTTP 500\ntrace")));
    // The 25 components fill six full rows and one cell of a seventh; e.g. index 9 goes to row 9/4
    // = 2, column 9%4 = 1.
    const int columns = 4;
    for (size_t i = 0; i < components.size(); ++i)
        grid->addWidget(titled(components[i].first, components[i].second), static_cast<int>(i) / columns,
                        static_cast<int>(i) % columns);
    window.show();
    // Lets layout and painting happen before the grab.
    QApplication::processEvents();

    // The output directory comes from the environment variable named here, or the temporary
    // directory when it is unset.
    const QString dir = qEnvironmentVariable("TAVRICK_TEST_BINARY_DIR", QDir::tempPath());
    const QString path = dir + QStringLiteral("/component_gallery.png");
    ASSERT_TRUE(window.grab().save(path));
    // Prints the path so the picture can be found from the test output.
    std::printf("gallery: %s\n", path.toUtf8().constData());
}

} // namespace
