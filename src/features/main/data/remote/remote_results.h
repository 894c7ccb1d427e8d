/*
 * Declares the result unions of the REST client as std::variants with the success case first,
 * NoInternet second and Failure third; RemoteDataStore relies on that order when it picks the
 * failure cases by index. NoInternet, Failure and SignedIn are templates over a tag struct whose
 * name gives the union's name in the text form, so the same case shape yields a distinct type for
 * each union. The template bodies come last, after the text form helper they need.
 */
#pragma once

#include "features/main/models/athlete.h"
#include "features/main/models/user.h"
#include "features/main/models/user_credentials.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The result unions of the REST client. Every operation ends in one of them, never in an
// exception. Text form: "<Union>.<case>(field: value, ...)".
namespace RemoteResultCase
{

// Has no fields: NoInternet<ActivitiesRemote> prints "ActivitiesResult.noInternet()".
template <typename Union> struct NoInternet {
    bool operator==(const NoInternet&) const = default;
    QString toString() const { return QLatin1String(Union::name) + QStringLiteral(".noInternet()"); }
};

// `errorMsg` is the service's "userMessage", only ever filled by sign-in and token renewal.
template <typename Union> struct Failure {
    std::optional<QString> errorMsg;
    // Filled by RemoteDataStore from the error details of the failed exchange or of the unexpected
    // exception.
    QString errorDetails;
    bool operator==(const Failure&) const = default;
    QString toString() const;
};

// Shared by sign-in and token renewal; the tag keeps the SignInRemoteResult and
// UserCredentialsResult cases apart as types.
template <typename Union> struct SignedIn {
    UserCredentials userCredentials;
    User user;
    QList<Athlete> athletes;
    bool operator==(const SignedIn&) const = default;
    QString toString() const;
};

// Tag types carry only the name used in the text form.
struct SignInRemote {
    static constexpr const char* name = "SignInRemoteResult";
};
struct UserCredentialsRemote {
    static constexpr const char* name = "UserCredentialsResult";
};
struct ActivitiesRemote {
    static constexpr const char* name = "ActivitiesResult";
};
struct AthletesRemote {
    static constexpr const char* name = "AthletesResult";
};
struct StoreRemote {
    static constexpr const char* name = "StoreResult";
};

// Activity names in the order of the answer.
struct Activities {
    QStringList activities;
    bool operator==(const Activities&) const = default;
    QString toString() const;
};

// Athletes after sorting and removal of duplicate ids.
struct Athletes {
    QList<Athlete> athletes;
    bool operator==(const Athletes&) const = default;
    QString toString() const;
};

// The upload's success has no data; it only records that the PUT completed.
struct Stored {
    bool operator==(const Stored&) const = default;
    QString toString() const { return QStringLiteral("StoreResult.success()"); }
};

} // namespace RemoteResultCase

using SignInRemoteResult = std::variant<RemoteResultCase::SignedIn<RemoteResultCase::SignInRemote>,
                                        RemoteResultCase::NoInternet<RemoteResultCase::SignInRemote>,
                                        RemoteResultCase::Failure<RemoteResultCase::SignInRemote>>;
using UserCredentialsResult = std::variant<RemoteResultCase::SignedIn<RemoteResultCase::UserCredentialsRemote>,
                                           RemoteResultCase::NoInternet<RemoteResultCase::UserCredentialsRemote>,
                                           RemoteResultCase::Failure<RemoteResultCase::UserCredentialsRemote>>;
using ActivitiesResult =
    std::variant<RemoteResultCase::Activities, RemoteResultCase::NoInternet<RemoteResultCase::ActivitiesRemote>,
                 RemoteResultCase::Failure<RemoteResultCase::ActivitiesRemote>>;
using AthletesResult =
    std::variant<RemoteResultCase::Athletes, RemoteResultCase::NoInternet<RemoteResultCase::AthletesRemote>,
                 RemoteResultCase::Failure<RemoteResultCase::AthletesRemote>>;

// The document store has a StoreResult of its own; this one is the upload's.
namespace Rest
{
using StoreResult = std::variant<RemoteResultCase::Stored, RemoteResultCase::NoInternet<RemoteResultCase::StoreRemote>,
                                 RemoteResultCase::Failure<RemoteResultCase::StoreRemote>>;
}

// The text forms of the unions above.
QString toString(const SignInRemoteResult& result);
QString toString(const UserCredentialsResult& result);
QString toString(const ActivitiesResult& result);
QString toString(const AthletesResult& result);
QString toString(const Rest::StoreResult& result);

// ---- implementation of the templates ----

#include "features/common/utils/text_form.h"

// A failed sign-in prints as "SignInRemoteResult.failure(...)", with errorMsg and errorDetails in
// that order.
template <typename Union> QString RemoteResultCase::Failure<Union>::toString() const
{
    return TextForm::Builder(QLatin1String(Union::name) + QStringLiteral(".failure"))
        .field("errorMsg", errorMsg)
        .field("errorDetails", errorDetails)
        .str();
}

// Fields appear in declaration order: userCredentials, user, athletes.
template <typename Union> QString RemoteResultCase::SignedIn<Union>::toString() const
{
    return TextForm::Builder(QLatin1String(Union::name) + QStringLiteral(".success"))
        .field("userCredentials", userCredentials)
        .field("user", user)
        .field("athletes", athletes)
        .str();
}
