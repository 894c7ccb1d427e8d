#pragma once

#include "features/common/ui/generic/material_ink_well.h"

class RadioMark;

// A radio button and its content as one row: the row and the radio call the one action; without
// an action the radio is drawn disabled and taps do nothing. Selected when the value is true.
// Screen readers meet it as a radio button, checked when selected.
class GenericPlainRadio final : public MaterialInkWell
{
    Q_OBJECT
public:
    GenericPlainRadio(bool selected, QWidget* content, std::function<void()> action, double scaleFactor,
                      QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const;
    bool isRadioEnabled() const { return hasAction(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
    void addAccessibleState(QAccessible::State& state) const override;

private:
    static QWidget* buildRow(QWidget* content, double scaleFactor);
    RadioMark* mark_;
};
