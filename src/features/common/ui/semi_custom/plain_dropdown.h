#pragma once

#include "features/common/ui/semi_custom/plain_dropdown_button.h"
#include "features/common/ui/semi_custom/plain_dropdown_item.h"

#include <QList>

#include <functional>

// The house drop-down over items of type T. The change action gets the picked item only when it
// differs from the selected one; picking the selected entry (or an equal one) again calls nothing.
template <typename T> class PlainDropdown final
{
public:
    using Item = PlainDropdownItem<T>;

    PlainDropdown(QList<Item> items, Item selected, double fontSize, double menuFontSize, double minWidth,
                  std::function<void(const Item&)> onChanged, QWidget* parent = nullptr)
        : button_(new PlainDropdownButton(fontSize, menuFontSize, minWidth, parent)), onChanged_(std::move(onChanged))
    {
        QObject::connect(button_, &PlainDropdownButton::picked, button_, [this](int index) { picked(index); });
        // The wrapper lives as long as its button.
        QObject::connect(button_, &QObject::destroyed, [self = this] { delete self; });
        setItems(std::move(items), std::move(selected));
    }

    // Re-render with new items or a new selection.
    void setItems(QList<Item> items, Item selected)
    {
        items_ = std::move(items);
        selected_ = std::move(selected);
        QStringList labels;
        for (const Item& item : items_)
            labels << item.label;
        button_->setEntries(labels, static_cast<int>(items_.indexOf(selected_)));
    }
    PlainDropdownButton* widget() const { return button_; }
    const Item& selected() const { return selected_; }

private:
    void picked(int index)
    {
        if (index < 0 || index >= items_.size() || items_[index] == selected_)
            return;
        // A copy: the callback may re-render this drop-down, which replaces the items.
        const Item item = items_[index];
        if (onChanged_)
            onChanged_(item);
    }
    PlainDropdownButton* button_;
    QList<Item> items_;
    Item selected_;
    std::function<void(const Item&)> onChanged_;
};

// Builds a drop-down owned by its widget: `makePlainDropdown<int>(...)->widget()`.
template <typename T>
PlainDropdown<T>* makePlainDropdown(QList<PlainDropdownItem<T>> items, PlainDropdownItem<T> selected, double fontSize,
                                    double menuFontSize, double minWidth,
                                    std::function<void(const PlainDropdownItem<T>&)> onChanged,
                                    QWidget* parent = nullptr)
{
    return new PlainDropdown<T>(std::move(items), std::move(selected), fontSize, menuFontSize, minWidth,
                                std::move(onChanged), parent);
}
