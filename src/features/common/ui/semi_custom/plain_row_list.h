#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// A column of rows, top-aligned, keyed by an id (unique in one call). Setting the rows keeps the
// widget of every key that stays (and updates it), builds rows for new keys and drops the rows of
// keys that are gone, then puts the rows in the given order: a focused row keeps its widget and
// focus while other rows change, and a focus on a row that goes moves to the list's focus home,
// never to another row (the next key would act on a row the user did not pick). The screen chains
// the tab order with `controls()`, since new rows join the focus chain at its end.
class PlainRowList final : public QWidget
{
    Q_OBJECT
public:
    struct Row {
        QString key;
        std::function<QWidget*()> build;
        std::function<void(QWidget*)> update;
    };
    explicit PlainRowList(QWidget* parent = nullptr);
    void setSpacing(int spacing);
    // Where the focus of a row that goes moves to: the list's heading or the area around it (while
    // it shows; else the list itself).
    void setFocusHome(QWidget* home);

    void setRows(const QList<Row>& rows);
    QWidget* row(const QString& key) const { return rows_.value(key); }
    // The rows in screen order.
    QList<QWidget*> rows() const;
    // The keyboard-reachable controls of the rows in screen order.
    QList<QWidget*> controls() const;
    bool isEmpty() const { return rows_.isEmpty(); }

private:
    QVBoxLayout* column_;
    QHash<QString, QWidget*> rows_;
    QPointer<QWidget> focusHome_;
};

namespace PlainRows
{
// The rows of `items`, keyed by `key`; `build` makes a new row and `update` brings a kept one up to date.
template <typename Item, typename Key, typename Build, typename Update>
void set(PlainRowList* list, const QList<Item>& items, Key key, Build build, Update update)
{
    QList<PlainRowList::Row> rows;
    rows.reserve(items.size());
    for (const Item& item : items)
        rows.append(
            {key(item), [build, item] { return build(item); }, [update, item](QWidget* row) { update(row, item); }});
    list->setRows(rows);
}
} // namespace PlainRows

namespace PlainTabOrder
{
// Tab goes from each control to the next.
void chain(const QList<QWidget*>& controls);
} // namespace PlainTabOrder
