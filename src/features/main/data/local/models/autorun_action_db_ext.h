#pragma once

#include "features/main/models/autorun_action.h"

#include <QString>

// Stored names of AutorunAction: "none", "syncThenErase", "erase", "updateFirmware" (case-sensitive).
namespace AutorunActionDbExt
{
QString key(AutorunAction action);
// Throws DbFormatError "Unknown AutorunAction key: <text>" for any other text.
AutorunAction fromKey(const QString& key);
} // namespace AutorunActionDbExt
