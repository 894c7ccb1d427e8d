/*
 * Maps each AutorunAction to its stored name and back through one four-row table, which both
 * functions search linearly.
 */
#include "features/main/data/local/models/autorun_action_db_ext.h"

#include "features/main/data/local/models/db_format_error.h"

#include <array>

namespace
{

constexpr std::array<std::pair<AutorunAction, const char16_t*>, 4> autorunActionNames{{
    {AutorunAction::none, u"none"},
    {AutorunAction::syncThenErase, u"syncThenErase"},
    {AutorunAction::erase, u"erase"},
    {AutorunAction::updateFirmware, u"updateFirmware"},
}};

} // namespace

QString AutorunActionDbExt::key(AutorunAction action)
{
    for (const auto& [value, name] : autorunActionNames)
        if (value == action)
            return QString::fromUtf16(name);
    // Reached only for a value that has no row in the table, so each new AutorunAction value needs
    // a row here, or fromKey can never return it either.
    Q_UNREACHABLE();
    return {};
}

AutorunAction AutorunActionDbExt::fromKey(const QString& key)
{
    for (const auto& [value, name] : autorunActionNames)
        if (key == QString::fromUtf16(name))
            return value;
    throw DbFormatError("Unknown AutorunAction key: " + key.toStdString());
}
