/*
 * Tests the behaviour of the kit's plain widgets: a drop-down's change callback, menu width and
 * label shrinking, check box and radio rows, buttons without actions, form validation, the refresh
 * container's pages and focus, image source routing, the busy overlay and fixed sizes. The Kit
 * fixture holds one themed window with a vertical layout. put adds a widget, shows the window and
 * processes events so that geometry is settled before anything is measured or clicked.
 * clickThrough sends the click to whichever widget lies at the target's centre, so a covering
 * overlay or child receives it as it would from a user. pickEntry opens a drop-down and clicks one
 * entry.
 */
#include "app/app_theme_data.h"
#include "features/common/ui/generic/modal_barrier.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/common/ui/semi_custom/error_details_sheet.h"
#include "features/common/ui/semi_custom/plain_app_bar.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_dropdown.h"
#include "features/common/ui/semi_custom/plain_page_view_indicator.h"
#include "features/common/ui/semi_custom/plain_rows.h"
#include "features/common/ui/semi_custom/plain_text_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

// A themed window to put one component in.
struct Kit : ::testing::Test {
    // The window is not shown here; the first put shows it.
    Kit()
    {
        window.resize(400, 600);
        AppThemeData::apply(window, AppTheme::initial());
        layout = new QVBoxLayout(&window);
    }
    template <typename W> W* put(W* widget)
    {
        layout->addWidget(widget);
        window.show();
        QApplication::processEvents();
        return widget;
    }
    // Clicks whatever widget is hit at the centre of `target`, as a real click would.
    void clickThrough(QWidget* target)
    {
        // The target's centre in window coordinates; childAt then returns the deepest visible
        // child there, which may be a widget covering the target.
        const QPoint at = target->mapTo(&window, target->rect().center());
        QWidget* hit = window.childAt(at);
        ASSERT_NE(hit, nullptr);
        // The point is mapped back into the hit widget's own coordinates, because
        // QTest::mouseClick takes a local position.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, at));
    }
    // Opens the drop-down's menu and clicks its entry at `index`, which closes the menu.
    static void pickEntry(PlainDropdownButton* dropdown, int index)
    {
        dropdown->openMenu();
        ASSERT_NE(dropdown->menu(), nullptr);
        dropdown->menu()->entries()[index]->click();
        // Clicking an entry must close the menu, so the next pickEntry starts from a closed
        // drop-down.
        EXPECT_EQ(dropdown->menu(), nullptr);
    }
    QWidget window;
    QVBoxLayout* layout;
};

TEST_F(Kit, DropdownCallsOnlyForADifferentItem)
{
    using Item = PlainDropdownItem<int>;
    QList<Item> changes;
    // Index 2 repeats index 0 in both value and label, while index 3 keeps the value but changes
    // the label; items count as equal only when both match.
    const QList<Item> items{{1, "1 day"}, {5, "5 days"}, {1, "1 day"}, {1, "one"}};
    auto* dropdown = makePlainDropdown<int>(items, items[0], 15, 15, 120, [&](const Item& item) { changes << item; });
    put(dropdown->widget());
    struct Case {
        const char* name;
        int picked;
        int expectedCalls;
    };
    // The expected counts are cumulative because changes is never cleared: reselecting 0 or
    // picking its duplicate 2 adds nothing, picking 3 adds one (total 1), and picking 1 adds
    // another (total 2).
    const Case cases[] = {
        {"the selected entry again", 0, 0},
        {"another entry equal in value and label", 2, 0},
        {"same value, other label", 3, 1},
        {"a different entry", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pickEntry(dropdown->widget(), c.picked);
        EXPECT_EQ(changes.size(), c.expectedCalls);
    }
    EXPECT_EQ(changes.last(), (Item{5, "5 days"}));
    // The callback only records, so the shown label stays at the initial "1 day"; picking alone
    // does not change what is shown.
    EXPECT_EQ(dropdown->widget()->shownLabel(), "1 day");
    EXPECT_EQ(Item(5, "5 days").toString(), "PlainDropdownItem<int>(value: 5, label: 5 days)");
}

TEST_F(Kit, DropdownChangeActionMayRenderNewItems)
{
    using Item = PlainDropdownItem<QString>;
    const Item running{QStringLiteral("running"), QStringLiteral("Running")};
    const Item cycling{QStringLiteral("cycling"), QStringLiteral("Cycling")};
    QStringList picked;
    PlainDropdown<QString>* dropdown = nullptr;
    // The pointer is declared first so the callback can capture it by reference and replace the
    // items from inside the pick.
    dropdown = makePlainDropdown<QString>({running, cycling}, running, 15, 15, 120, [&](const Item& item) {
        dropdown->setItems({Item{QStringLiteral("swimming"), QStringLiteral("Swimming")}, item}, item);
        picked << item.value + QLatin1Char('/') + item.label;
    });
    put(dropdown->widget());

    pickEntry(dropdown->widget(), 1);

    EXPECT_EQ(picked, QStringList{"cycling/Cycling"});
    // The label shows the item set by the callback, which proves setItems is allowed while a pick
    // is being handled.
    EXPECT_EQ(dropdown->widget()->shownLabel(), "Cycling");
}

TEST_F(Kit, DropdownMenuIsAsWideAsItsWidestEntryAndNeverNarrowerThanTheDropdown)
{
    using Item = PlainDropdownItem<int>;
    // Wider window with the drop-down aligned right, so a menu wider than the drop-down can only
    // fit by extending leftwards.
    window.resize(750, 600);
    const QList<Item> items{{0, "None"}, {1, "Sync and erase sensor data"}, {2, "Erase sensor data"}};
    auto* dropdown = makePlainDropdown<int>(items, items[0], 16, 16, 160, nullptr);
    layout->addWidget(dropdown->widget(), 0, Qt::AlignRight); // room to the left only
    // An empty widget is put only to show the window and settle the layout.
    put(new QWidget);
    dropdown->widget()->openMenu();
    ASSERT_NE(dropdown->widget()->menu(), nullptr);
    for (QAbstractButton* entry : dropdown->widget()->menu()->entries()) {
        SCOPED_TRACE(entry->accessibleName().toStdString());
        EXPECT_GE(entry->width(), entry->sizeHint().width()) << "nothing cut off";
        EXPECT_GE(entry->width(), dropdown->widget()->width());
        const QRect onWindow(entry->mapTo(&window, QPoint(0, 0)), entry->size());
        EXPECT_TRUE(window.rect().contains(onWindow));
    }
}

TEST_F(Kit, DropdownLabelShrinksButNotBelowTwelve)
{
    using Item = PlainDropdownItem<QString>;
    // Sixty characters cannot fit in a 150-pixel drop-down, so the label font shrinks until it
    // reaches its floor of 12.
    const Item longItem{"x", QString(60, QLatin1Char('W'))};
    auto* dropdown = makePlainDropdown<QString>({longItem}, longItem, 15, 15, 120, nullptr);
    put(dropdown->widget());
    dropdown->widget()->setFixedWidth(150);
    QApplication::processEvents();
    EXPECT_EQ(dropdown->widget()->shownFontSize(), 12);
}

TEST_F(Kit, CheckboxRowCallsItsActionOncePerTapAnywhere)
{
    int calls = 0;
    auto* label = new QLabel(QStringLiteral("Overwrite in case of conflict"));
    auto* row = put(PlainCheckbox::create(
        {.label = label, .action = [&] { ++calls; }, .gap = 8, .padding = QMargins(4, 4, 4, 4), .boxScale = 0.7}));
    // Each tap on the label, the box or the row must call the action once, so the expected count
    // rises by one per target.
    const std::pair<const char*, QWidget*> targets[] = {{"label", label}, {"box", row->box()}, {"row", row}};
    int expected = 0;
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(name);
        clickThrough(target);
        EXPECT_EQ(calls, ++expected);
    }
    // Taps never change the tick; only setTicked does.
    EXPECT_FALSE(row->isTicked()); // the screen flips it on its next render
    row->setTicked(true);
    EXPECT_TRUE(row->isTicked());
}

TEST_F(Kit, RadioRowWithoutActionIsDisabledAndIgnoresTaps)
{
    int calls = 0;
    auto* enabledRow = put(PlainRadio::create(true, new QLabel(QStringLiteral("Erase")), [&] { ++calls; }));
    auto* disabledRow = put(PlainRadio::create(false, new QLabel(QStringLiteral("None")), nullptr));
    clickThrough(enabledRow);
    clickThrough(disabledRow);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(enabledRow->isSelected());
    EXPECT_FALSE(disabledRow->isRadioEnabled());
    // A radio row must not be taller than 48 pixels.
    EXPECT_LE(enabledRow->height(), 48);
}

TEST_F(Kit, ButtonsWithoutActionAreDisabledAndIgnoreClicks)
{
    int calls = 0;
    auto* elevated = put(PlainElevatedButton::create({.action = [&] { ++calls; }, .label = QStringLiteral("Login")}));
    auto* outlined = put(PlainOutlinedButton::create({.label = QStringLiteral("Delete all")}));
    auto* text = put(new PlainTextButton({.label = QStringLiteral("Skip")}));
    // Clearing the action of a button that had one must disable it, just as building one without
    // an action does.
    elevated->setAction(nullptr);
    for (QPushButton* button :
         {static_cast<QPushButton*>(elevated), static_cast<QPushButton*>(outlined), static_cast<QPushButton*>(text)}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_FALSE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(calls, 0);
    elevated->setAction([&] { ++calls; });
    QTest::mouseClick(elevated, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    // With the default minimum width a filled button spans its parent.
    EXPECT_EQ(elevated->width(),
              window.contentsRect().width() - layout->contentsMargins().left() - layout->contentsMargins().right());
}

TEST_F(Kit, ButtonsWithNeitherLabelNorChildAreRefused)
{
    // Building a button with neither a label nor a child throws std::logic_error.
    EXPECT_THROW(PlainTextButton({}), std::logic_error);
    EXPECT_THROW(PlainOutlinedButton::create({}), std::logic_error);
}

TEST_F(Kit, ValidatorsRunOnlyWhenTheFormValidates)
{
    int validations = 0;
    QStringList edits;
    // Both fields share these settings, so the single validation counter counts calls from both
    // fields.
    GenericPlainTextFormField::Settings settings;
    settings.hintText = QStringLiteral("Email");
    settings.onChanged = [&](const QString& text) { edits << text; };
    settings.validator = [&](const QString& text) -> std::optional<QString> {
        ++validations;
        return text.isEmpty() ? std::optional<QString>(QStringLiteral("Required")) : std::nullopt;
    };
    auto* field = put(PlainTextFormField::create(settings));
    auto* other = put(PlainTextFormField::create(settings));
    // Typing reports each intermediate text ("a", then "ab") to onChanged, but runs no validator.
    QTest::keyClicks(field->edit(), QStringLiteral("ab"));
    EXPECT_EQ(validations, 0);
    EXPECT_EQ(edits, (QStringList{"a", "ab"}));
    EXPECT_EQ(field->errorText(), "");

    // validateAll fails because the second field is empty, yet it validates both fields, once
    // each, and sets each field's own message.
    EXPECT_FALSE(GenericPlainTextFormField::validateAll({field, other}));
    EXPECT_EQ(validations, 2); // every field shows its message, not only the first failing one
    EXPECT_EQ(field->errorText(), "");
    EXPECT_EQ(other->errorText(), "Required");
}

TEST_F(Kit, RefreshContainerFollowsItsState)
{
    int builds = 0, retries = 0;
    auto* container = put(RefreshContainer::create(
        [&] {
            ++builds;
            return new QLabel(QStringLiteral("content"));
        },
        [&] { ++retries; }));
    struct Case {
        const char* name;
        RefreshState state;
        bool content;
        bool error;
        bool details;
    };
    // Content is built only on success, so the two success rows give builds == 2; in progress
    // shows neither content nor error, and an error without details hides the details button.
    const Case cases[] = {
        {"in progress", RefreshStates::InProgress{}, false, false, false},
        {"success", RefreshStates::Success{}, true, false, false},
        {"error with details", RefreshStates::Error{"Bad", QStringLiteral("trace")}, false, true, true},
        {"error without details", RefreshStates::Error{"Bad", std::nullopt}, false, true, false},
        {"success again rebuilds", RefreshStates::Success{}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container->render(c.state);
        const auto* shown = qobject_cast<QLabel*>(container->currentWidget());
        EXPECT_EQ(shown && shown->text() == "content", c.content);
        // The error page is found as the grandparent of the error-message label.
        const bool errorShown = container->currentWidget() == container->errorMessage()->parentWidget()->parentWidget();
        EXPECT_EQ(errorShown, c.error);
        EXPECT_EQ(errorShown && !container->detailsButton()->isHidden(), c.details);
    }
    EXPECT_EQ(builds, 2);

    container->render(RefreshStates::Error{"Could not load", QStringLiteral("HTTP 503")});
    QApplication::processEvents();
    // Retry calls its callback once, and details opens an ErrorDetailsSheet showing the message
    // and details given to the error state.
    QTest::mouseClick(container->retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    QTest::mouseClick(container->detailsButton(), Qt::LeftButton);
    auto* sheet = window.findChild<ErrorDetailsSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("errorMessage"))->text(), "Could not load");
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("errorDetails"))->text(), "HTTP 503");
}

TEST_F(Kit, RefreshContainerTakesTheFocusNowhereOrInsideToWhatItShows)
{
    QPushButton* shownButton = nullptr;
    auto* container = put(RefreshContainer::create(
        [&] {
            shownButton = new QPushButton(QStringLiteral("Sensors"));
            return shownButton;
        },
        [] {}));
    auto* elsewhere = put(new QPushButton(QStringLiteral("Elsewhere")));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The window is active but nothing has focus yet, which is the starting case for the first
    // render.
    ASSERT_EQ(QApplication::focusWidget(), nullptr);

    container->render(RefreshStates::Success{});
    EXPECT_EQ(QApplication::focusWidget(), shownButton) << "nothing had the focus: the content's first control";
    container->render(RefreshStates::Error{"Bad", QStringLiteral("trace")});
    EXPECT_EQ(QApplication::focusWidget(), container->detailsButton()) << "the focus was inside: it moves along";

    // Focus moved outside the container must stay there when the container switches page.
    elsewhere->setFocus(Qt::TabFocusReason);
    container->render(RefreshStates::Success{});
    EXPECT_EQ(QApplication::focusWidget(), elsewhere) << "a focus outside stays where it is";
}

TEST(UniversalImage, RoutesAddressesToTheirLoader)
{
    using Source = GenericUniversalImage::Source;
    struct Case {
        std::optional<QString> address;
        Source source;
    };
    // Routing is case-sensitive: a lowercase "assets/" prefix with ".svg" is a vector asset and
    // with ".SVG" a raster asset; "Assets/" and an uppercase scheme fall through to file, and
    // null, empty or blank addresses give the placeholder.
    const Case cases[] = {
        {std::nullopt, Source::placeholder},
        {"", Source::placeholder},
        {" \t ", Source::placeholder},
        {"assets/images/unassign.svg", Source::vectorAsset},
        {"assets/images/unassign.SVG", Source::rasterAsset},
        {"assets/images/logo.png", Source::rasterAsset},
        {"http://127.0.0.1/logo.png", Source::network},
        {"https://127.0.0.1/logo.png", Source::network},
        {"/home/user/logo.png", Source::file},
        {"Assets/images/logo.svg", Source::file},
        {"HTTP://127.0.0.1/logo.png", Source::file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.value_or("<none>").toStdString());
        EXPECT_EQ(GenericUniversalImage::sourceOf(c.address), c.source);
    }
}

TEST(UniversalImage, UnloadableImagesShowTheErrorPlaceholder)
{
    // The same image is saved twice and one copy is removed, giving a path that looks valid but no
    // longer exists.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("logo.png"));
    const QString deleted = dir.filePath(QStringLiteral("gone.png"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(good));
    ASSERT_TRUE(image.save(deleted));
    QFile::remove(deleted);
    using Shown = GenericUniversalImage::Shown;
    struct Case {
        QString address;
        Shown shown;
    };
    const Case cases[] = {
        {good, Shown::image},
        {deleted, Shown::errorPlaceholder},
        {QStringLiteral("   "), Shown::errorPlaceholder},
        {QStringLiteral("assets/images/missing.png"), Shown::errorPlaceholder},
        {QStringLiteral("assets/images/missing.svg"), Shown::errorPlaceholder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // The widget keeps the requested 40x40 size whether it shows the image or the error
        // placeholder.
        GenericUniversalImage widget(c.address, std::nullopt, 40.0, 40.0);
        EXPECT_EQ(widget.shown(), c.shown);
        EXPECT_EQ(widget.size(), QSize(40, 40));
    }
}

TEST_F(Kit, BusyOverlayTakesTheClicksOfTheContent)
{
    int calls = 0;
    auto* button = PlainElevatedButton::create({.action = [&] { ++calls; }, .label = QStringLiteral("Sync")});
    // While busy, the overlay covers the button and takes the click, so the count stays 0 until
    // setBusy(false).
    auto* hud = put(ModalProgressHUD::create(true, button));
    clickThrough(button);
    EXPECT_EQ(calls, 0);
    hud->setBusy(false);
    clickThrough(button);
    EXPECT_EQ(calls, 1);
}

TEST_F(Kit, FixedSizes)
{
    auto* bar = put(new PlainAppBar(QStringLiteral("Settings"), Qt::white));
    EXPECT_EQ(bar->height(), 56);
    auto* dots = put(
        new PlainPageViewIndicator(5, QColor::fromRgba(AppColors::primary), QColor::fromRgba(AppColors::lightGrey)));
    // Five 10-pixel dots with four 8-pixel gaps give 5*10 + 4*8 = 82 by 10.
    EXPECT_EQ(dots->sizeHint(), QSize(5 * 10 + 4 * 8, 10));
    // Position 2.6 is reported as page 3, so the current page is the nearest whole page.
    dots->setPosition(2.6);
    EXPECT_EQ(dots->currentPage(), 3);
}

} // namespace
