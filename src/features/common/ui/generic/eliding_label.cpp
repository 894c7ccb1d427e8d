/*
 * Draws a plain, single-line label shortened with a trailing ellipsis to fit its width. The full
 * text shows as the tooltip only while it is cut.
 */
#include "features/common/ui/generic/eliding_label.h"

#include <QPainter>
#include <QStyle>

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString ElidingLabel::shownText() const
{
    // Subtracts the label's own margin on both sides, on top of the contents margins.
    const int room = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text(), Qt::ElideRight, room);
}

QSize ElidingLabel::minimumSizeHint() const
{
    // Room for the first letters and the ellipsis.
    const QSize full = QLabel::minimumSizeHint();
    const QMargins frame = contentsMargins();
    const int few = fontMetrics().horizontalAdvance(text().left(3) + QChar(0x2026));
    // Capped by `QLabel`'s own minimum, so a text of three letters or fewer keeps its full width.
    return {std::min(full.width(), few + frame.left() + frame.right() + 2 * margin()), full.height()};
}

void ElidingLabel::paintEvent(QPaintEvent*)
{
    const QString shown = shownText();
    // An empty tip clears the tooltip once the whole text fits again.
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Alignment is mirrored for right-to-left layouts, and the text is greyed when the label is
    // disabled.
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}
