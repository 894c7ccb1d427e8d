#pragma once

#include "app/app_texts.h"
#include "features/common/ui/generic/generic_sure_dialog.h"

// The house yes/no dialog: "No", then "Yes".
namespace SureDialog
{
inline GenericSureDialog* create(const QString& message, std::function<void()> onConfirm)
{
    return new GenericSureDialog(message, AppTexts::genericNo(), AppTexts::genericYes(), std::move(onConfirm));
}
} // namespace SureDialog
