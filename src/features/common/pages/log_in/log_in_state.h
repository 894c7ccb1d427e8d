#pragma once

#include <QString>

// The state of the log-in screen: the two fields as typed (trimmed) and whether a sign-in runs.
// Its text form never shows the password.
struct LogInState {
    bool isActionInProgress = false;
    QString currentEmailAddress;
    QString currentPassword;

    static LogInState initial() { return {}; }
    // Both fields hold more than blanks.
    bool canLogIn() const;
    LogInState withActionInProgress(bool value) const;
    bool operator==(const LogInState&) const = default;
    QString toString() const;
};

size_t qHash(const LogInState& state, size_t seed = 0);
