/*
 * Decodes the service's answers. Each one checks the shape of the decoded JSON and throws
 * JsonFormatError on the first mismatch, so one bad element fails the whole answer.
 */
#include "features/main/data/remote/rest_answers.h"

#include "features/common/data/remote/http_exchange.h"
#include "features/common/utils/json_read.h"
#include "features/main/data/remote/athlete_json.h"

#include <QSet>

#include <algorithm>

namespace RestAnswers
{

SignedInAccount signedIn(const nlohmann::ordered_json& body, const QString& email)
{
    return SignInJson::fromJson(body).map(email);
}

QStringList activities(const nlohmann::ordered_json& body)
{
    JsonRead::requireObject(body, "activities answer");
    QStringList activities;
    for (const auto& activity : JsonRead::list(body, "activities")) {
        // ["Run", 3] fails at the 3 instead of skipping it.
        if (!activity.is_string())
            throw JsonFormatError("The key \"activities\" holds an element that is not a text");
        activities.append(QString::fromStdString(activity.get<std::string>()));
    }
    return activities;
}

QList<Athlete> athletes(const nlohmann::ordered_json& body)
{
    // The athletes answer is a bare array, not an object with a key.
    if (!body.is_array())
        throw JsonFormatError("Expected a list of athletes");
    QList<Athlete> athletes;
    for (const auto& athlete : body)
        athletes.append(AthleteJson::fromJson(athlete).map());
    // Duplicates are dropped after sorting, so of equal ids the one whose name sorts first stays:
    // "bob" then "Al" with the same id keeps "Al".
    std::stable_sort(athletes.begin(), athletes.end(),
                     [](const Athlete& a, const Athlete& b) { return a.name().toLower() < b.name().toLower(); });
    QList<Athlete> unique;
    QSet<QString> seen;
    for (const Athlete& athlete : std::as_const(athletes)) {
        if (!seen.contains(athlete.id)) {
            seen.insert(athlete.id);
            unique.append(athlete);
        }
    }
    return unique;
}

QUrl uploadUrl(const nlohmann::ordered_json& body)
{
    JsonRead::requireObject(body, "upload answer");
    return QUrl(JsonRead::text(body, "url"));
}

std::optional<QString> userMessage(const HttpError& error)
{
    // No response, as on a transport failure, gives nullopt.
    return error.response() ? JsonRead::textMember(error.response()->body, "userMessage") : std::nullopt;
}

} // namespace RestAnswers
