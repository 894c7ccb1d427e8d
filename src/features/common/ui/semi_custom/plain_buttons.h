#pragma once

#include "app/app_colors.h"
#include "features/common/ui/generic/generic_plain_elevated_button.h"
#include "features/common/ui/generic/generic_plain_outlined_button.h"

// The house filled and outlined buttons over their generic twins.
namespace PlainElevatedButton
{
inline GenericPlainElevatedButton* create(GenericPlainElevatedButton::Settings settings, QWidget* parent = nullptr)
{
    return new GenericPlainElevatedButton(std::move(settings), parent);
}
} // namespace PlainElevatedButton

namespace PlainOutlinedButton
{
// In the house primary.
inline GenericPlainOutlinedButton* create(GenericPlainOutlinedButton::Settings settings, QWidget* parent = nullptr)
{
    return new GenericPlainOutlinedButton(std::move(settings), QColor::fromRgba(AppColors::primary), parent);
}
} // namespace PlainOutlinedButton
