/*
 * Checks that a keyed row list reuses rows across updates, follows the new order for layout and
 * for Tab, and moves the focus of a removed row to the list's home. The fixture's `set` passes
 * each update to `PlainRows::set` with a key, a builder that counts new rows and an updater that
 * rewrites a row's text. It then chains the tab order through the list's controls and processes
 * events, so layout and focus are current when the test reads them. The window is shown in the
 * constructor, and each test waits for it to become active.
 */
#include "features/common/ui/semi_custom/plain_row_list.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

using Item = std::pair<QString, QString>; // key, text

// An active window with one row list of buttons; counts the rows built.
struct RowList : ::testing::Test {
    RowList()
    {
        window.resize(300, 400);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        window.show();
        window.activateWindow();
    }
    void set(const QList<Item>& items)
    {
        PlainRows::set(
            list, items, [](const Item& item) { return item.first; },
            [this](const Item& item) {
                ++built;
                return new QPushButton(item.second);
            },
            [](QWidget* row, const Item& item) { static_cast<QPushButton*>(row)->setText(item.second); });
        PlainTabOrder::chain(list->controls());
        QApplication::processEvents();
    }
    QPushButton* row(const char* key) const { return static_cast<QPushButton*>(list->row(QString::fromLatin1(key))); }
    // The texts of the rows from top to bottom as laid out.
    QStringList shownTexts() const
    {
        // Only visible buttons count, ordered by their y position, so the result is the on-screen
        // order and not the order of creation.
        QList<QPushButton*> rows = list->findChildren<QPushButton*>();
        rows.removeIf([](QPushButton* r) { return !r->isVisible(); });
        std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        QStringList texts;
        for (QPushButton* r : rows)
            texts << r->text();
        return texts;
    }
    QStringList tabTexts(int count) const
    {
        QStringList texts;
        for (int i = 0; i < count; ++i) {
            // Each Tab is sent to whichever widget holds the focus, and the cast expects every
            // stop to be a row button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            texts << static_cast<QPushButton*>(QApplication::focusWidget())->text();
        }
        return texts;
    }

    QWidget window;
    PlainRowList* list = new PlainRowList();
    int built = 0;
};

TEST_F(RowList, AFocusedRowKeepsItsWidgetAndFocusWhileOtherRowsChange)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    set({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    EXPECT_EQ(shownTexts(), (QStringList{"A", "B", "C"}));
    QPushButton* b = row("b");
    QPushButton* c = row("c");
    b->setFocus();

    // "a" goes, "c" changes and moves to the top, "d" comes.
    set({{"c", "C2"}, {"b", "B"}, {"d", "D"}});
    // Four builds: the first three rows and "d". The rows for "b" and "c" are the same widgets as
    // before, "c" only got its new text, and "b" kept the focus.
    EXPECT_EQ(built, 4);
    EXPECT_EQ(row("b"), b);
    EXPECT_EQ(row("c"), c);
    EXPECT_EQ(row("a"), nullptr);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(shownTexts(), (QStringList{"C2", "B", "D"}));
    EXPECT_EQ(list->controls(), (QList<QWidget*>{c, b, row("d")}));
}

TEST_F(RowList, TabFollowsTheRowsOrderAndRemovedRowsLeaveIt)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    set({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    row("c")->setFocus();
    set({{"c", "C"}, {"d", "D"}, {"b", "B"}});
    // With the order c, d, b and the focus on c, Tab goes to d, then b, then wraps back to c.
    EXPECT_EQ(tabTexts(3), (QStringList{"D", "B", "C"}));
    set({{"d", "D"}});
    row("d")->setFocus();
    // With one row left, Tab keeps returning to it.
    EXPECT_EQ(tabTexts(2), (QStringList{"D", "D"}));
}

// The next key must not act on a row the user did not pick: the focus of a row that goes waits on
// the list's heading (or the list, while the heading does not show).
TEST_F(RowList, AFocusOnARowThatGoesMovesToTheListsHomeNeverToAnotherRow)
{
    auto* heading = new QLabel(QStringLiteral("Your rows"));
    static_cast<QVBoxLayout*>(window.layout())->insertWidget(0, heading);
    list->setFocusHome(heading);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QList<Item> three{{"a", "A"}, {"b", "B"}, {"c", "C"}};
    const struct {
        const char* name;
        QList<Item> before;
        const char* focused;
        QList<Item> after;
        bool headingShows;
        QWidget* expected;
    } cases[] = {
        {"a middle row goes", three, "b", {{"a", "A"}, {"c", "C"}}, true, heading},
        {"the last row goes", three, "c", {{"a", "A"}, {"b", "B"}}, true, heading},
        {"the only row goes", {{"a", "A"}}, "a", {}, true, heading},
        {"the heading does not show", three, "b", {{"a", "A"}, {"c", "C"}}, false, list},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set(c.before);
        // The heading is hidden in the last case, so the focus falls back to the list itself.
        heading->setVisible(c.headingShows);
        row(c.focused)->setFocus(Qt::TabFocusReason);
        set(c.after);
        EXPECT_EQ(QApplication::focusWidget(), c.expected);
    }
}

TEST_F(RowList, ARowsControlsComeInScreenOrderWhateverTheOrderTheyWereMadeIn)
{
    auto* row = new QWidget();
    // "More" is created before "Try again" but laid out after it, so the expected order shows that
    // controls follow the layout and not the order of creation.
    auto* more = new QPushButton(QStringLiteral("More"), row);
    auto* retry = new QPushButton(QStringLiteral("Try again"), row);
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(retry);
    layout->addWidget(more);
    list->setRows({{QStringLiteral("r"), [row] { return row; }, {}}});
    EXPECT_EQ(list->controls(), (QList<QWidget*>{retry, more}));
}

} // namespace
