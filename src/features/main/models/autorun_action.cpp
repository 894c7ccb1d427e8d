/*
 * Turns each autorun action into three texts: a debug name, a key for looking up its localized
 * label, and an English label. Every switch lists all four cases with no default, so compilers can
 * warn when a new case goes unhandled.
 */
#include "features/main/models/autorun_action.h"

QString toString(AutorunAction action)
{
    switch (action) {
    case AutorunAction::none:
        return QStringLiteral("AutorunAction.none");
    case AutorunAction::syncThenErase:
        return QStringLiteral("AutorunAction.syncThenErase");
    case AutorunAction::erase:
        return QStringLiteral("AutorunAction.erase");
    case AutorunAction::updateFirmware:
        return QStringLiteral("AutorunAction.updateFirmware");
    }
    // Reached only for a value outside the four cases. The return after it is for compilers that
    // still expect one.
    Q_UNREACHABLE();
    return {};
}

QString labelKey(AutorunAction action)
{
    switch (action) {
    case AutorunAction::none:
        return QStringLiteral("none");
    case AutorunAction::syncThenErase:
        // The key is "syncErase", not the enum case's name, so label lookups must use this
        // spelling.
        return QStringLiteral("syncErase");
    case AutorunAction::erase:
        return QStringLiteral("erase");
    case AutorunAction::updateFirmware:
        return QStringLiteral("updateFirmware");
    }
    Q_UNREACHABLE();
    return {};
}

QString label(AutorunAction action)
{
    switch (action) {
    case AutorunAction::none:
        return QStringLiteral("None");
    case AutorunAction::syncThenErase:
        return QStringLiteral("Sync then erase");
    case AutorunAction::erase:
        return QStringLiteral("Erase sensor data");
    case AutorunAction::updateFirmware:
        return QStringLiteral("Update firmware");
    }
    Q_UNREACHABLE();
    return {};
}
