#pragma once

#include "features/main/data/remote/sign_in_json.h"
#include "features/main/models/athlete.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

class HttpError;

// Reads the decoded answers of the cloud service's REST interface into what RemoteDataStore
// returns. Each throws JsonFormatError (or Jwt::JwtError for the token) for an answer of another
// shape; the caller treats that as an unexpected error.
namespace RestAnswers
{

// The authenticate or reauthenticate answer; `email` for an account without a user name.
SignedInAccount signedIn(const nlohmann::ordered_json& body, const QString& email);
// {"activities": ["Run", "Jump"]} -> ["Run", "Jump"]
QStringList activities(const nlohmann::ordered_json& body);
// A list of AthleteJson, sorted by lower-cased name (stable); of equal ids only the first stays.
QList<Athlete> athletes(const nlohmann::ordered_json& body);
// The storage address in the upload's begin answer {"url": "https://..."}.
QUrl uploadUrl(const nlohmann::ordered_json& body);
// The service's message for the user, when the failed exchange's answer is an object that has one.
std::optional<QString> userMessage(const HttpError& error);

} // namespace RestAnswers
