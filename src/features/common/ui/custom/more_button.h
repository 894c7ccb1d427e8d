#pragma once

#include "features/common/ui/generic/material_ink_well.h"

// The round "more" button at the end of sensor and upload cards: the three-dots icon in dark
// with 18 of padding; a tap calls the action.
class MoreButton final : public MaterialInkWell
{
    Q_OBJECT
public:
    explicit MoreButton(std::function<void()> action, QWidget* parent = nullptr);
};
