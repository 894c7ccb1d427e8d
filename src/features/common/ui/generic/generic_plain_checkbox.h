#pragma once

#include "features/common/ui/generic/material_ink_well.h"

class CheckMark;

// A check box and its label as one row and one tap target: a tap on the box or anywhere on the
// row calls the action once; the action flips the setting and the screen calls setTicked. Screen
// readers meet it as a check box, ticked or not.
class GenericPlainCheckbox final : public MaterialInkWell
{
    Q_OBJECT
public:
    struct Settings {
        bool ticked = false;
        QWidget* label = nullptr;
        std::function<void()> action;
        // Between box and label.
        double gap = 0;
        QMargins padding;
        double boxScale = 1.0;
    };
    explicit GenericPlainCheckbox(Settings settings, QWidget* parent = nullptr);
    void setTicked(bool ticked);
    bool isTicked() const;
    QWidget* box() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    void addAccessibleState(QAccessible::State& state) const override;

private:
    static QWidget* buildRow(QWidget* label, double gap, double boxScale);
    CheckMark* mark_;
};
