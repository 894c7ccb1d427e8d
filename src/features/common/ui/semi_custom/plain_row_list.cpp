#include "features/common/ui/semi_custom/plain_row_list.h"

#include <QSet>
#include <QVBoxLayout>

PlainRowList::PlainRowList(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setAlignment(Qt::AlignTop);
}

void PlainRowList::setSpacing(int spacing)
{
    column_->setSpacing(spacing);
}

void PlainRowList::setRows(const QList<Row>& rows)
{
    QSet<QString> wanted;
    for (const Row& row : rows)
        wanted.insert(row.key);
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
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
    }
}

QList<QWidget*> PlainRowList::controls() const
{
    QList<QWidget*> controls;
    for (int i = 0; i < column_->count(); ++i) {
        QWidget* row = column_->itemAt(i)->widget();
        if (row->focusPolicy() & Qt::TabFocus)
            controls << row;
        for (QWidget* child : row->findChildren<QWidget*>()) {
            if (child->focusPolicy() & Qt::TabFocus)
                controls << child;
        }
    }
    return controls;
}

void PlainTabOrder::chain(const QList<QWidget*>& controls)
{
    for (qsizetype i = 0; i + 1 < controls.size(); ++i)
        QWidget::setTabOrder(controls[i], controls[i + 1]);
}
