#include "features/common/ui/semi_custom/plain_row_list.h"

#include "features/common/ui/generic/focus_moves.h"

#include <QLayout>
#include <QSet>
#include <QVBoxLayout>

PlainRowList::PlainRowList(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    // Rows at the top: a stretch below them, so rows whose height follows their width (wrapped
    // texts) get all of it.
    column_->addStretch(1);
}

void PlainRowList::setSpacing(int spacing)
{
    column_->setSpacing(spacing);
}

void PlainRowList::setFocusHome(QWidget* home)
{
    focusHome_ = home;
}

void PlainRowList::setRows(const QList<Row>& rows)
{
    QSet<QString> wanted;
    for (const Row& row : rows)
        wanted.insert(row.key);
    bool focusLost = false;
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        if (FocusMoves::takeFrom(*it))
            focusLost = true;
        column_->removeWidget(*it);
        (*it)->hide(); // out of sight and out of the tab order at once
        (*it)->deleteLater();
        it = rows_.erase(it);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QWidget* widget = rows_.value(rows[i].key);
        if (widget) {
            rows[i].update(widget);
        } else {
            widget = rows[i].build();
            rows_.insert(rows[i].key, widget);
        }
        if (column_->indexOf(widget) != i) {
            column_->removeWidget(widget);
            column_->insertWidget(int(i), widget);
        }
        widget->show(); // at once: the layout would show a new row only after this turn
    }
    if (focusLost)
        (focusHome_ && focusHome_->isVisible() ? focusHome_.data() : this)->setFocus(Qt::OtherFocusReason);
}

QList<QWidget*> PlainRowList::rows() const
{
    QList<QWidget*> rows;
    for (int i = 0; i < column_->count(); ++i) {
        if (QWidget* row = column_->itemAt(i)->widget()) // not the stretch below the rows
            rows << row;
    }
    return rows;
}

namespace
{
void addControls(QLayout* layout, QList<QWidget*>& controls);

// The widget, then what its layout holds, in the layout's order.
void addControls(QWidget* widget, QList<QWidget*>& controls)
{
    if (widget->focusPolicy() & Qt::TabFocus)
        controls << widget;
    if (QLayout* layout = widget->layout())
        addControls(layout, controls);
}

void addControls(QLayout* layout, QList<QWidget*>& controls)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            addControls(widget, controls);
        else if (QLayout* inner = item->layout())
            addControls(inner, controls);
    }
}
} // namespace

QList<QWidget*> PlainRowList::controls() const
{
    QList<QWidget*> controls;
    for (int i = 0; i < column_->count(); ++i) {
        QWidget* row = column_->itemAt(i)->widget();
        if (!row)
            continue; // the stretch below the rows
        // Laid-out controls in screen order, then any placed outside the row's layouts.
        QList<QWidget*> inRow;
        addControls(row, inRow);
        for (QWidget* child : row->findChildren<QWidget*>()) {
            if ((child->focusPolicy() & Qt::TabFocus) && !inRow.contains(child) && child->isVisibleTo(row))
                inRow << child;
        }
        controls << inRow;
    }
    return controls;
}

void PlainTabOrder::chain(const QList<QWidget*>& controls)
{
    for (qsizetype i = 0; i + 1 < controls.size(); ++i)
        QWidget::setTabOrder(controls[i], controls[i + 1]);
}
