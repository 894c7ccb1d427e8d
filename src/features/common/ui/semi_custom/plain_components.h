/*
 * Wraps five generic widgets in factory functions that fill in the house primary colour, the
 * shared error, details and retry texts, and theme scaling, so callers pass only what differs per
 * use. Each returns a newly allocated widget under the given parent, or parentless when none is
 * given.
 */
#pragma once

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/generic_circular_progress.h"
#include "features/common/ui/generic/generic_modal_progress_hud.h"
#include "features/common/ui/generic/generic_plain_text_form_field.h"
#include "features/common/ui/generic/generic_refresh_container.h"
#include "features/common/ui/generic/generic_universal_image.h"

// The house forms of the generic spinner, busy overlay, text field, refresh container and image.
namespace CircularProgress
{
inline GenericCircularProgress* create(QColor colour = QColor::fromRgba(AppColors::primary), double size = -1,
                                       QWidget* parent = nullptr)
{
    // A negative size, such as the default -1, passes through unscaled and leaves the spinner to
    // its own size; any other size is scaled by the theme against the parent.
    return new GenericCircularProgress(colour, size < 0 ? size : AppThemeExt::scaled(parent, size), parent);
}
} // namespace CircularProgress

namespace ModalProgressHUD
{
inline GenericModalProgressHUD* create(bool busy, QWidget* child, QWidget* parent = nullptr)
{
    return new GenericModalProgressHUD(busy, child, QColor::fromRgba(AppColors::primary), parent);
}
} // namespace ModalProgressHUD

namespace PlainTextFormField
{
inline GenericPlainTextFormField* create(GenericPlainTextFormField::Settings settings, QWidget* parent = nullptr)
{
    return new GenericPlainTextFormField(std::move(settings), parent);
}
} // namespace PlainTextFormField

namespace RefreshContainer
{
inline GenericRefreshContainer* create(std::function<QWidget*()> contentBuilder, std::function<void()> onRetry,
                                       QWidget* parent = nullptr)
{
    // The three texts go in the order error title, details label, retry label; the content builder
    // and the retry action are moved on untouched.
    return new GenericRefreshContainer({AppTexts::genericErrorTitle(), AppTexts::details(), AppTexts::genericRetry()},
                                       std::move(contentBuilder), std::move(onRetry),
                                       QColor::fromRgba(AppColors::primary), parent);
}
} // namespace RefreshContainer

namespace UniversalImage
{
inline GenericUniversalImage* create(const std::optional<QString>& address, std::optional<QColor> tint = std::nullopt,
                                     std::optional<double> width = std::nullopt,
                                     std::optional<double> height = std::nullopt,
                                     Qt::AspectRatioMode fit = Qt::KeepAspectRatio, QWidget* parent = nullptr)
{
    // Width and height are passed as given, without the theme scaling the spinner size gets.
    return new GenericUniversalImage(address, tint, width, height, fit, parent);
}
} // namespace UniversalImage
