#pragma once

#include <QString>

class KXQueueHelper final
{
public:
    // A tag for a task that was given none: six random decimal digits followed by the current
    // time in milliseconds since 1970 (e.g. "0472911733123456789").
    static QString getUniqueId();
};
