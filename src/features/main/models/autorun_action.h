#pragma once

#include <QString>

// The action started on every newly connected idle sensor; the order is the order of the cases.
enum class AutorunAction { none, syncThenErase, erase, updateFirmware };

// "AutorunAction.none" and so on.
QString toString(AutorunAction action);
// The key of the action's localized label ("none", "syncErase", "erase", "updateFirmware").
QString labelKey(AutorunAction action);
// The English label ("None", "Sync then erase", "Erase sensor data", "Update firmware").
QString label(AutorunAction action);
