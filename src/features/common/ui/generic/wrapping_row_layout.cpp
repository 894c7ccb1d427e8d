/*
 * Each entry carries its item and two flags. wrapsAt decides from preferred widths whether the row
 * breaks. arrange runs the same steps to measure (for heightForWidth and sizeHint) and to place
 * (for setGeometry), so the height measured is the height applied. Empty items take neither room
 * nor spacing. In the row each item gets its preferred width and the first stretching one takes
 * what remains; a wrapped item gets the full inner width on a line below. The layout owns its
 * items and deletes them when it is destroyed.
 */
#include "features/common/ui/generic/wrapping_row_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <utility>

WrappingRowLayout::WrappingRowLayout(QWidget* parent) : QLayout(parent) {}

WrappingRowLayout::~WrappingRowLayout()
{
    // takeAt removes each entry from the list, so index 0 walks them all. Only layout items are
    // deleted here; the widgets stay with their parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrappingRowLayout::addWidget(QWidget* widget, Qt::Alignment alignment, bool wraps, bool stretches)
{
    // addChildWidget puts the widget under the layout's parent widget before the item wraps it.
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    item->setAlignment(alignment);
    entries_ << Entry{item, wraps, stretches};
    invalidate();
}

void WrappingRowLayout::addLayout(QLayout* layout, bool wraps, bool stretches)
{
    addChildLayout(layout);
    // A layout is its own layout item, so it is stored directly without a wrapper.
    entries_ << Entry{layout, wraps, stretches};
    invalidate();
}

void WrappingRowLayout::replace(QWidget* from, QWidget* to)
{
    for (Entry& entry : entries_) {
        if (entry.item->widget() != from)
            continue;
        addChildWidget(to);
        auto* item = new QWidgetItem(to);
        item->setAlignment(entry.item->alignment());
        // The entry keeps its wraps and stretches flags; only the wrapper item is swapped and the
        // old one deleted.
        delete std::exchange(entry.item, item);
        invalidate();
        // Only the first entry holding `from` is replaced; when none holds it, nothing changes.
        return;
    }
}

bool WrappingRowLayout::wrapsAt(int width) const
{
    int wanted = 0;
    int shown = 0;
    bool wrapping = false;
    for (const Entry& entry : entries_) {
        if (entry.item->isEmpty())
            continue;
        wanted += entry.item->sizeHint().width();
        ++shown;
        // The row can break only when at least one shown item may wrap.
        wrapping = wrapping || entry.wraps;
    }
    const QMargins margins = contentsMargins();
    // Example: hints 40, 200 and 40 with spacing 8 and no margins want 296. A row with a wrapping
    // item breaks at width 290, but not at 296.
    wanted += std::max(0, spacing()) * std::max(0, shown - 1) + margins.left() + margins.right();
    return wrapping && wanted > width;
}

void WrappingRowLayout::addItem(QLayoutItem* item)
{
    // Items added through the generic QLayout path neither wrap nor stretch.
    entries_ << Entry{item, false, false};
    invalidate();
}

QLayoutItem* WrappingRowLayout::itemAt(int index) const
{
    return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* WrappingRowLayout::takeAt(int index)
{
    if (index < 0 || index >= entries_.size())
        return nullptr;
    QLayoutItem* item = entries_.takeAt(index).item;
    invalidate();
    return item;
}

int WrappingRowLayout::count() const
{
    return static_cast<int>(entries_.size());
}

QSize WrappingRowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = margins.left() + margins.right();
    int shown = 0;
    for (const Entry& entry : entries_) {
        if (!entry.item->isEmpty()) {
            width += entry.item->sizeHint().width();
            ++shown;
        }
    }
    width += std::max(0, spacing()) * std::max(0, shown - 1);
    // At its full preferred width the row stays on one line, so the height is the one-line height.
    return {width, heightForWidth(width)};
}

// As narrow as the items allow once wrapped; the height at a width is heightForWidth's.
QSize WrappingRowLayout::minimumSize() const
{
    int row = 0;
    int line = 0;
    int height = 0;
    int shown = 0;
    for (const Entry& entry : entries_) {
        if (entry.item->isEmpty())
            continue;
        const QSize minimum = entry.item->minimumSize();
        height = std::max(height, minimum.height());
        // A wrapping item can drop to a line of its own, so it bounds the width alone instead of
        // adding to the row. Spacing counts only among the others.
        if (entry.wraps) {
            line = std::max(line, minimum.width());
        } else {
            row += minimum.width();
            ++shown;
        }
    }
    // Example: row minimums 40 and 40 with spacing 8 and a wrapping item of minimum 120 give
    // max(88, 120) = 120, plus the margins.
    row += std::max(0, spacing()) * std::max(0, shown - 1);
    const QMargins margins = contentsMargins();
    return {std::max(row, line) + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

Qt::Orientations WrappingRowLayout::expandingDirections() const
{
    // The layout asks only for horizontal room; its height follows heightForWidth.
    return Qt::Horizontal;
}

bool WrappingRowLayout::hasHeightForWidth() const
{
    return true;
}

int WrappingRowLayout::heightForWidth(int width) const
{
    // Measures only: arrange uses the width of this rect and ignores its zero height.
    return arrange(QRect(0, 0, width, 0), false);
}

void WrappingRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Placing runs the same arrange as measuring, so the items get exactly the height
    // heightForWidth reported.
    arrange(rect, true);
}

int WrappingRowLayout::heightOf(const QLayoutItem* item, int width) const
{
    // An item without height-for-width uses its preferred height; either way it gets no less than
    // its minimum height.
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::max(height, item->minimumSize().height());
}

int WrappingRowLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int gap = std::max(0, spacing());
    // wrapsAt gets the whole width with margins, because it adds the margins to the preferred
    // widths itself.
    const bool wrapped = wrapsAt(rect.width());

    // The row: every item but a wrapped one, at its preferred width; the stretching one gets the rest.
    QList<const Entry*> row;
    const Entry* below = nullptr;
    qsizetype freeRoomAt = -1; // where a wrapped stretching item leaves the free room
    for (const Entry& entry : entries_) {
        if (entry.item->isEmpty())
            continue;
        if (wrapped && entry.wraps) {
            below = &entry;
            // The free room goes where the wrapped stretching item stood, before the next row
            // item. If it stood last, the index is never reached and the room stays at the end.
            if (entry.stretches)
                freeRoomAt = row.size();
        } else {
            row << &entry;
        }
    }
    QList<int> widths;
    int used = gap * std::max(0, static_cast<int>(row.size()) - 1);
    for (const Entry* entry : row) {
        widths << entry->item->sizeHint().width();
        used += widths.last();
    }
    const qsizetype stretching =
        std::find_if(row.cbegin(), row.cend(), [](const Entry* entry) { return entry->stretches; }) - row.cbegin();
    if (stretching < row.size()) {
        // The first stretching row item gets its preferred width plus what is left, or minus the
        // overflow, but never less than its minimum width. Example: inner width 300 with 280 used
        // makes a stretching item of 200 into 220.
        const int rest = widths[stretching] + area.width() - used;
        widths[stretching] = std::max(row[stretching]->item->minimumSize().width(), rest);
    }
    int rowHeight = 0;
    for (qsizetype i = 0; i < row.size(); ++i)
        rowHeight = std::max(rowHeight, heightOf(row[i]->item, widths[i]));

    const auto place = [&](QLayoutItem* item, const QRect& cell) {
        const Qt::Alignment alignment = item->alignment();
        // An item with an alignment keeps its preferred width and its own height inside the cell;
        // one without fills the cell up to its maximum size.
        QSize size = cell.size().boundedTo(item->maximumSize());
        if (alignment & Qt::AlignHorizontal_Mask)
            size.setWidth(std::min(size.width(), item->sizeHint().width()));
        if (alignment & Qt::AlignVertical_Mask)
            size.setHeight(std::min(size.height(), heightOf(item, size.width())));
        // The cell is always aligned left to right, whatever the widget's direction.
        item->setGeometry(QStyle::alignedRect(Qt::LeftToRight, alignment, size, cell));
    };
    int height = rowHeight;
    if (apply) {
        int x = area.left();
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i == freeRoomAt)
                x += std::max(0, area.width() - used);
            place(row[i]->item, QRect(x, area.top(), widths[i], rowHeight));
            x += widths[i] + gap;
        }
    }
    if (below) {
        // The line below starts one gap under the row, or at the top when the row is empty.
        const int top = row.isEmpty() ? 0 : rowHeight + gap;
        // The wrapped item gets the full inner width and the height it needs at that width.
        const int lineHeight = heightOf(below->item, area.width());
        if (apply)
            place(below->item, QRect(area.left(), area.top() + top, area.width(), lineHeight));
        height = top + lineHeight;
    }
    // The vertical margins are added back, so heightForWidth answers for the whole layout.
    return height + margins.top() + margins.bottom();
}
