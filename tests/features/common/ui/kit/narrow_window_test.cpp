/*
 * Lays widgets out in windows of chosen widths and checks how they give way when space runs short.
 * A wrapping row moves its text under its other items, a button label breaks between words, and an
 * eliding label shortens what it draws while keeping its text and offering the whole of it as a
 * tooltip. The fixture's column ends in a stretch, and each test inserts its widget before it, so
 * the widget keeps to the top. `showAt` resizes, shows and processes events, so geometry read
 * afterwards is already laid out.
 */
#include "app/app_theme_data.h"
#include "features/common/ui/generic/eliding_label.h"
#include "features/common/ui/generic/wrapping_push_button.h"
#include "features/common/ui/generic/wrapping_row_layout.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_rows.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

// A themed window whose width the test sets; its content keeps to the top.
struct NarrowWindow : ::testing::Test {
    NarrowWindow()
    {
        AppThemeData::apply(window, AppTheme::initial());
        column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
    }
    void showAt(int width)
    {
        window.resize(width, 600);
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
    QVBoxLayout* column;
};

// [action] [texts ...] [more]: the texts go under the others once the row cannot give every item
// its preferred width, and take the whole width there; "more" keeps to the right end.
TEST_F(NarrowWindow, ARowPutsItsWrappingItemUnderTheOthersOnlyWhenItDoesNotFit)
{
    auto* card = new QWidget();
    auto* row = new WrappingRowLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* action = new QLabel(QStringLiteral("Sync"));
    action->setFixedSize(60, 40);
    auto* texts = new QLabel(QStringLiteral("A name and a status line long enough to wrap"));
    texts->setWordWrap(true);
    auto* more = new QLabel(QStringLiteral("..."));
    more->setFixedSize(40, 40);
    row->addWidget(action);
    row->addWidget(texts, {}, true, true);
    row->addWidget(more, Qt::AlignVCenter);
    column->insertWidget(0, card);

    // The width at which all items fit on one line: the two fixed sizes, two 8-pixel gaps and the
    // text's preferred width. At exactly this width nothing wraps, and one pixel less wraps.
    const int oneRow = 60 + 8 + texts->sizeHint().width() + 8 + 40;
    struct Case {
        const char* name;
        int width;
        bool wrapped;
    };
    for (const Case& c : {Case{"room for all", oneRow + 50, false}, Case{"just enough", oneRow, false},
                          Case{"a pixel short", oneRow - 1, true}, Case{"narrow", 200, true}}) {
        SCOPED_TRACE(c.name);
        showAt(c.width);
        EXPECT_EQ(row->wrapsAt(c.width), c.wrapped);
        // Qt's right() is the left edge plus the width minus one, so an item flush with the right
        // edge has right() equal to the width minus one.
        EXPECT_EQ(more->geometry().right(), c.width - 1) << "more keeps to the right end";
        EXPECT_EQ(action->geometry().left(), 0);
        if (c.wrapped) {
            // When wrapped, the text starts below the 40-pixel action and the 8-pixel gap, at y
            // 48. It takes the whole width, and its height is the one it needs at that width.
            EXPECT_EQ(texts->geometry(), QRect(0, 40 + 8, c.width, texts->heightForWidth(c.width)));
        } else {
            EXPECT_EQ(texts->geometry().left(), 60 + 8);
            // On one line the text fills the space between the items. For example, at width 400
            // its right edge is 400 - 40 - 8 - 1 = 351.
            EXPECT_EQ(texts->geometry().right(), c.width - 40 - 8 - 1) << "the texts stretch";
        }
        EXPECT_GE(card->height(), texts->geometry().bottom() + 1) << "the card grows with the wrapped line";
    }
}

// A label of words breaks between words where its button is narrow, and never inside one.
TEST_F(NarrowWindow, AButtonLabelWrapsBetweenWordsDownToItsLongestWord)
{
    auto* button =
        PlainOutlinedButton::create({.action = [] {}, .label = QStringLiteral("Delete all uploaded .asi files")});
    column->insertWidget(0, button);
    showAt(600);
    // At its preferred width the label is one line. One pixel narrower, it breaks exactly once.
    const int oneLine = button->sizeHint().width();
    EXPECT_EQ(button->linesAt(oneLine), QStringLiteral("Delete all uploaded .asi files"));
    EXPECT_EQ(button->linesAt(oneLine - 1).count(QLatin1Char('\n')), 1);

    const int narrowest = button->minimumSizeHint().width();
    EXPECT_LT(narrowest, oneLine);
    const QString lines = button->linesAt(narrowest);
    // Joining the lines with spaces gives back the full text, so breaks only replace spaces and
    // never split a word.
    EXPECT_EQ(QString(lines).replace(QLatin1Char('\n'), QLatin1Char(' ')), button->text()) << "no word is lost or cut";
    EXPECT_GT(button->heightForWidth(narrowest), button->heightForWidth(oneLine));

    // At its narrowest width the button also gets the height of its several lines.
    showAt(narrowest);
    EXPECT_EQ(button->width(), narrowest);
    EXPECT_EQ(button->height(), button->heightForWidth(narrowest)) << "the row gives it the lines' height";
    EXPECT_EQ(button->text(), QStringLiteral("Delete all uploaded .asi files")) << "one line for screen readers";
}

TEST_F(NarrowWindow, AnElidingLabelShortensWhatItDrawsAndKeepsItsText)
{
    const QString name = QStringLiteral("Maximiliane Vandenberghe-Lindqvist");
    auto* label = new ElidingLabel(name);
    column->insertWidget(0, label);
    showAt(600);
    EXPECT_EQ(label->shownText(), name);
    // The tooltip is checked after a synchronous repaint, so whether the text was shortened is
    // settled by painting.
    label->repaint();
    EXPECT_TRUE(label->toolTip().isEmpty());

    showAt(label->minimumSizeHint().width());
    EXPECT_LT(label->minimumSizeHint().width(), label->sizeHint().width() / 2);
    // At its minimum width the label draws text that ends in the ellipsis character, while text()
    // keeps the whole name.
    EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
    EXPECT_EQ(label->text(), name);
    label->repaint();
    EXPECT_EQ(label->toolTip(), name) << "the whole name shows on hover";
}

// The row takes the taps, so it shows the tooltip of the shortened name it holds.
TEST_F(NarrowWindow, ATappableRowShowsTheWholeTextOfItsShortenedLabelAsTooltip)
{
    const QString name = QStringLiteral("Maximiliane Vandenberghe-Lindqvist");
    auto* label = new ElidingLabel(name);
    auto* row = PlainRadio::create(false, label, [] {});
    column->insertWidget(0, row);
    // At 120 pixels the name cannot fit, and the assertion makes sure it was shortened before the
    // tooltip is checked.
    showAt(120);
    label->repaint();
    ASSERT_NE(label->shownText(), name);

    // The tooltip event goes to the row at the label's centre, with the position mapped into the
    // row's coordinates and into global ones.
    QHelpEvent hover(QEvent::ToolTip, label->mapTo(row, label->rect().center()),
                     label->mapToGlobal(label->rect().center()));
    QApplication::sendEvent(row, &hover);
    EXPECT_EQ(QToolTip::text(), name);
}

} // namespace
