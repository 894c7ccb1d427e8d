/*
 * Gives each KXPriority level a readable name of the form "KXPriority.<level>", the same form the
 * header shows for middle.
 */
#include "services/custom/task_queue/kx_priority.h"

QString toString(KXPriority priority)
{
    switch (priority) {
    case KXPriority::superHigh:
        return QStringLiteral("KXPriority.superHigh");
    case KXPriority::high:
        return QStringLiteral("KXPriority.high");
    case KXPriority::middle:
        return QStringLiteral("KXPriority.middle");
    case KXPriority::low:
        return QStringLiteral("KXPriority.low");
    case KXPriority::superLow:
        return QStringLiteral("KXPriority.superLow");
    }
    // Reached only for a value outside the five enumerators, which yields an empty string.
    return {};
}
