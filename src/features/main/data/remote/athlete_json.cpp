/*
 * Reads one athlete element: it checks for an object, reads the account through AccountJson and
 * each tags entry through TagJson, then maps both into an Athlete whose tags keep the answer's
 * order.
 */
#include "features/main/data/remote/athlete_json.h"

#include "features/common/utils/json_read.h"
#include "features/common/utils/text_form.h"

AthleteJson AthleteJson::fromJson(const nlohmann::ordered_json& json)
{
    JsonRead::requireObject(json, "athlete");
    AthleteJson result{AccountJson::fromJson(JsonRead::object(json, "account")), {}};
    for (const auto& tag : JsonRead::list(json, "tags"))
        result.tags.append(TagJson::fromJson(tag));
    return result;
}

Athlete AthleteJson::map() const
{
    // mapAthlete leaves tags empty, so the loop below supplies all of the tags.
    Athlete athlete = account.mapAthlete();
    for (const TagJson& tag : tags)
        athlete.tags.append(tag.map());
    return athlete;
}

QString AthleteJson::toString() const
{
    return TextForm::Builder(QStringLiteral("AthleteJson")).field("account", account).field("tags", tags).str();
}
