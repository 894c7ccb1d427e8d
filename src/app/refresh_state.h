#pragma once

#include <QString>

#include <optional>
#include <variant>

// The state of a screen that loads data and may fail: busy, done, or failed with a message and
// optional details for the DETAILS sheet.
namespace RefreshStates
{
struct InProgress {
    bool operator==(const InProgress&) const = default;
};
struct Success {
    bool operator==(const Success&) const = default;
};
struct Error {
    QString errorMsg;
    std::optional<QString> errorDetails;
    bool operator==(const Error&) const = default;
};
} // namespace RefreshStates

using RefreshState = std::variant<RefreshStates::InProgress, RefreshStates::Success, RefreshStates::Error>;

QString toString(const RefreshState& state);
size_t qHash(const RefreshState& state, size_t seed = 0);
