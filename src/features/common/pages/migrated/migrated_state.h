#pragma once

#include <QString>

// The state of the migration notice: nothing changes on it.
struct MigratedState {
    bool operator==(const MigratedState&) const = default;
    QString toString() const { return QStringLiteral("MigratedState()"); }
};

inline size_t qHash(const MigratedState&, size_t seed = 0)
{
    return seed;
}
