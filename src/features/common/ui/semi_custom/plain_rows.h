#pragma once

#include "features/common/ui/generic/generic_plain_checkbox.h"
#include "features/common/ui/generic/generic_plain_radio.h"
#include "app/app_theme_data.h"

// The house check-box and radio rows over their generic twins; lengths scaled by the theme.
namespace PlainCheckbox {
inline GenericPlainCheckbox* create(bool ticked, QWidget* label, std::function<void()> action, double gap = 0,
                                    QMargins padding = {}, double boxScale = 1.0, QWidget* parent = nullptr)
{
    const double factor = AppThemeExt::appThemeExtension(parent).scaleFactor;
    const auto s = [&](int v) { return static_cast<int>(std::lround(v * factor)); };
    return new GenericPlainCheckbox(ticked, label, gap * factor, std::move(action),
                                    QMargins(s(padding.left()), s(padding.top()), s(padding.right()),
                                             s(padding.bottom())),
                                    boxScale * factor, parent);
}
} // namespace PlainCheckbox

namespace PlainRadio {
inline GenericPlainRadio* create(bool selected, QWidget* content, std::function<void()> action,
                                 QWidget* parent = nullptr)
{
    return new GenericPlainRadio(selected, content, std::move(action),
                                 AppThemeExt::appThemeExtension(parent).scaleFactor, parent);
}
} // namespace PlainRadio
