#pragma once

#include <QLayout>
#include <QList>

// A row of items that stays one row while every item gets its preferred width; in a narrower
// space the wrapping item moves to a line of its own under the others, which keep their order
// with the free space where the stretching item was:
//   wide:    [action] [texts ............] [more]
//   narrow:  [action] ................... [more]
//            [texts .............................]
// The stretching item takes the room left in the row; the wrapping item takes the whole width of
// its line (an item with a horizontal alignment keeps its own width there). Heights follow the
// width, so word-wrapped texts in the items get the lines they need.
class WrappingRowLayout final : public QLayout
{
public:
    explicit WrappingRowLayout(QWidget* parent = nullptr);
    ~WrappingRowLayout() override;

    // `wraps`: this item goes under the others when the row is too narrow; `stretches`: this
    // item takes the free room of the row.
    void addWidget(QWidget* widget, Qt::Alignment alignment = {}, bool wraps = false, bool stretches = false);
    void addLayout(QLayout* layout, bool wraps = false, bool stretches = false);
    // Puts `to` in the place of `from`, which leaves the layout (the caller disposes of it).
    void replace(QWidget* from, QWidget* to);
    // Whether the items lie on two lines at `width` (the layout's whole width).
    bool wrapsAt(int width) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item;
        bool wraps;
        bool stretches;
    };
    // Lays the items out in `rect` (or only measures when `apply` is false); returns the height.
    int arrange(const QRect& rect, bool apply) const;
    int heightOf(const QLayoutItem* item, int width) const;
    QList<Entry> entries_;
};
