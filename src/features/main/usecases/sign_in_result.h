#pragma once

#include "features/main/models/athlete.h"
#include "features/main/models/user.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// The outcome of a sign-in: the user with the athletes to show, no Internet, or a failure with
// the service's message (may be absent) and diagnostic details.
namespace SignInResultCase
{

struct Success {
    User user;
    QList<Athlete> athletes;
    bool operator==(const Success&) const = default;
    QString toString() const;
};
struct NoInternet {
    bool operator==(const NoInternet&) const = default;
    QString toString() const { return QStringLiteral("SignInResult.noInternet()"); }
};
struct Failure {
    std::optional<QString> errorMsg;
    std::optional<QString> errorDetails;
    bool operator==(const Failure&) const = default;
    QString toString() const;
};

} // namespace SignInResultCase

using SignInResult = std::variant<SignInResultCase::Success, SignInResultCase::NoInternet, SignInResultCase::Failure>;

QString toString(const SignInResult& result);
