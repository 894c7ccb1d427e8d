/*
 * Wraps the generic check box and radio so their lengths follow the parent's theme scale factor,
 * read once at creation.
 */
#pragma once

#include "app/app_theme_data.h"
#include "features/common/ui/generic/generic_plain_checkbox.h"
#include "features/common/ui/generic/generic_plain_radio.h"

// The house check-box and radio rows over their generic twins; lengths scaled by the theme.
namespace PlainCheckbox
{
inline GenericPlainCheckbox* create(GenericPlainCheckbox::Settings settings, QWidget* parent = nullptr)
{
    const double factor = AppThemeExt::appThemeExtension(parent).scaleFactor;
    // Rounds each scaled length to whole pixels: padding 5 at factor 1.5 becomes lround(7.5) = 8.
    const auto s = [&](int v) { return static_cast<int>(std::lround(v * factor)); };
    const QMargins p = settings.padding;
    // The gap and box scale stay fractional; only the margins are rounded to integers.
    settings.gap *= factor;
    settings.padding = QMargins(s(p.left()), s(p.top()), s(p.right()), s(p.bottom()));
    settings.boxScale *= factor;
    return new GenericPlainCheckbox(std::move(settings), parent);
}
} // namespace PlainCheckbox

namespace PlainRadio
{
inline GenericPlainRadio* create(bool selected, QWidget* content, std::function<void()> action,
                                 QWidget* parent = nullptr)
{
    // The radio takes the factor itself instead of pre-scaled settings.
    return new GenericPlainRadio(selected, content, std::move(action),
                                 AppThemeExt::appThemeExtension(parent).scaleFactor, parent);
}
} // namespace PlainRadio
