#pragma once

#include "app/app_texts.h"
#include "features/common/ui/generic/generic_info_dialog.h"

// The house message dialog with "OK".
namespace InfoDialog
{
inline GenericInfoDialog* create(const QString& message)
{
    return new GenericInfoDialog(message, AppTexts::genericOk());
}
} // namespace InfoDialog
