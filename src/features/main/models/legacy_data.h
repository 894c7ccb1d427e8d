#pragma once

#include "features/main/models/assignment.h"

#include <QList>
#include <QString>

#include <optional>

// What an earlier installation may have left outside the boxes. Its text form never shows the
// refresh token.
struct LegacyData {
    std::optional<QString> currentActivity;
    std::optional<QString> emailAddress;
    std::optional<QString> refreshToken;
    QList<Assignment> assignments;

    // No legacy data: the three texts absent, no assignments.
    static LegacyData empty() { return {}; }

    bool operator==(const LegacyData&) const = default;
    QString toString() const;
};

size_t qHash(const LegacyData& data, size_t seed = 0);
