/*
 * Turns the cloud's account object into an AccountJson, and that into the app's User or Athlete
 * models. fromJson checks the object shape before reading any key, and each map turns a missing
 * username into empty text.
 */
#include "features/main/data/remote/account_json.h"

#include "features/common/utils/json_read.h"
#include "features/common/utils/text_form.h"

AccountJson AccountJson::fromJson(const nlohmann::ordered_json& json)
{
    JsonRead::requireObject(json, "account");
    return AccountJson{JsonRead::text(json, "accountId"), JsonRead::optionalText(json, "username"),
                       JsonRead::text(json, "firstName"), JsonRead::text(json, "lastName")};
}

User AccountJson::mapUser() const
{
    return User{accountId, username.value_or(QString()), firstName, lastName};
}

Athlete AccountJson::mapAthlete() const
{
    // The tags start empty; AthleteJson::map appends the answer's tags to this result.
    return Athlete{accountId, username.value_or(QString()), firstName, lastName, {}};
}

QString AccountJson::toString() const
{
    return TextForm::Builder(QStringLiteral("AccountJson"))
        .field("accountId", accountId)
        .field("username", username)
        .field("firstName", firstName)
        .field("lastName", lastName)
        .str();
}
