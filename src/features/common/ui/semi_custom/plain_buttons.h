#pragma once

#include "app/app_colors.h"
#include "features/common/ui/generic/generic_plain_elevated_button.h"
#include "features/common/ui/generic/generic_plain_outlined_button.h"

// The house filled and outlined buttons over their generic twins.
namespace PlainElevatedButton {
inline GenericPlainElevatedButton* create(std::function<void()> action, const QString& label,
                                          QWidget* child = nullptr,
                                          double minWidth = GenericPlainElevatedButton::unbounded,
                                          double minHeight = 0, std::optional<QMargins> padding = std::nullopt,
                                          QWidget* parent = nullptr)
{
    return new GenericPlainElevatedButton(std::move(action), label, child, minWidth, minHeight, padding, parent);
}
} // namespace PlainElevatedButton

namespace PlainOutlinedButton {
inline GenericPlainOutlinedButton* create(std::function<void()> action, const QString& label,
                                          QWidget* child = nullptr, QColor colour = QColor::fromRgba(AppColors::primary),
                                          std::optional<QMargins> padding = std::nullopt, QWidget* parent = nullptr)
{
    return new GenericPlainOutlinedButton(std::move(action), label, child, colour, padding, parent);
}
} // namespace PlainOutlinedButton
