#pragma once

#include "app/app_colors.h"
#include "features/common/ui/generic/generic_plain_elevated_button.h"
#include "features/common/ui/generic/generic_plain_outlined_button.h"

// The house filled and outlined buttons over their generic twins.
namespace PlainElevatedButton {
inline GenericPlainElevatedButton* create(GenericPlainElevatedButton::Settings settings, QWidget* parent = nullptr)
{
    return new GenericPlainElevatedButton(std::move(settings), parent);
}
} // namespace PlainElevatedButton

namespace PlainOutlinedButton {
// An unset colour is the house primary.
inline GenericPlainOutlinedButton* create(GenericPlainOutlinedButton::Settings settings, QWidget* parent = nullptr)
{
    if (!settings.colour.isValid())
        settings.colour = QColor::fromRgba(AppColors::primary);
    return new GenericPlainOutlinedButton(std::move(settings), parent);
}
} // namespace PlainOutlinedButton
