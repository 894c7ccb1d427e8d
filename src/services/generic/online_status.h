#pragma once

#include <QString>

// Whether the Internet was reachable at the last check.
struct OnlineStatus {
    bool isConnected = true;

    QString toString() const;
};
