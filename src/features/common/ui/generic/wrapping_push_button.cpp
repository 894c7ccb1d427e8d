/*
 * The label is measured and drawn as greedy word lines. linesAt packs the words into lines that
 * fit the room the style leaves at a width, and sizeAround asks the style for the button size
 * around those lines. heightForWidth and paintEvent both go through linesAt, so the lines drawn
 * match the height measured. minimumSizeHint lets the button narrow down to its longest word,
 * while text() stays unbroken.
 */
#include "features/common/ui/generic/wrapping_push_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

// Unlike a plain push button it may be narrower than its label and higher than one line.
WrappingPushButton::WrappingPushButton(QWidget* parent) : QPushButton(parent)
{
    // A preferred policy both ways lets a layout narrow the button below its hint and give it the
    // height heightForWidth asks for.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

WrappingPushButton::WrappingPushButton(const QIcon& icon, const QString& text, QWidget* parent)
    : QPushButton(icon, text, parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize WrappingPushButton::sizeAround(const QString& lines) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QSize content;
    if (!icon().isNull())
        content = QSize(option.iconSize.width() + 4, option.iconSize.height());
    if (!lines.isEmpty()) {
        // TextShowMnemonic leaves a mnemonic ampersand out of the measured width, as the style
        // draws it.
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, lines);
        content = QSize(content.width() + text.width(), std::max(content.height(), text.height()));
    }
    option.rect.setSize(content);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

QString WrappingPushButton::linesAt(int width) const
{
    const QString label = text();
    if (width >= sizeHint().width())
        return label;
    const QFontMetrics metrics = fontMetrics();
    // What the style puts around the label: padding, border, the icon.
    const int frame = sizeHint().width() - metrics.size(Qt::TextShowMnemonic, label).width();
    const int room = width - frame;
    QStringList lines;
    for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word joins the last line while the joined line fits; a word wider than the room still
        // gets a line of its own and overflows it.
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + QLatin1Char(' ') + word) <= room)
            lines.last() += QLatin1Char(' ') + word;
        else
            lines << word;
    }
    // The line breaks exist only in this returned string; text() is unchanged.
    return lines.join(QLatin1Char('\n'));
}

QSize WrappingPushButton::minimumSizeHint() const
{
    if (text().isEmpty())
        return QPushButton::minimumSizeHint();
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QFontMetrics metrics = fontMetrics();
    const auto longest = std::max_element(words.cbegin(), words.cend(), [&](const QString& a, const QString& b) {
        return metrics.horizontalAdvance(a) < metrics.horizontalAdvance(b);
    });
    const QSize oneLine = sizeHint();
    // A label of spaces only has no words, so the narrowest size is the frame around no text.
    const QSize narrowest = sizeAround(longest == words.cend() ? QString() : *longest);
    // The width is never more than one line's, and never below the longest word or the set minimum
    // width. The height is one line's, since heightForWidth supplies the rest.
    return {std::min(oneLine.width(), std::max(narrowest.width(), minimumWidth())), oneLine.height()};
}

bool WrappingPushButton::hasHeightForWidth() const
{
    // An empty label has nothing to wrap, so its height does not depend on its width.
    return !text().isEmpty();
}

int WrappingPushButton::heightForWidth(int width) const
{
    return std::max(sizeAround(linesAt(width)).height(), minimumHeight());
}

void WrappingPushButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Drawing at the current width keeps the lines in step with heightForWidth at that width.
    option.text = linesAt(width());
    painter.drawControl(QStyle::CE_PushButton, option);
}
