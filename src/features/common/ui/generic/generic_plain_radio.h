#pragma once

#include "features/common/ui/generic/material_ink_well.h"

class RadioMark;

// A radio button and its content as one row: the row and the radio call the one action; without
// an action the radio is drawn disabled and taps do nothing. Selected when the value is true.
class GenericPlainRadio final : public MaterialInkWell
{
    Q_OBJECT
public:
    GenericPlainRadio(bool selected, QWidget* content, std::function<void()> action, double scaleFactor,
                      QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const;
    bool isRadioEnabled() const { return hasAction(); }

private:
    static QWidget* buildRow(QWidget* content, double scaleFactor);
    RadioMark* mark_;
};
