/*
 * Parses the service's sign-in answer into SignInJson and turns it into the app's SignedInAccount.
 * fromJson reads both tokens, the account object and the athlete list; map builds the credentials,
 * the user and the athletes from them; toString prints the record with both tokens masked.
 */
#include "features/main/data/remote/sign_in_json.h"

#include "features/common/data/remote/secret_mask.h"
#include "features/common/utils/json_read.h"
#include "features/common/utils/text_form.h"
#include "features/main/data/remote/jwt.h"

SignInJson SignInJson::fromJson(const nlohmann::ordered_json& json)
{
    // A non-object answer is rejected here, before any field is read.
    JsonRead::requireObject(json, "sign-in answer");
    SignInJson result{JsonRead::text(json, "accessToken"),
                      JsonRead::text(json, "refreshToken"),
                      AccountJson::fromJson(JsonRead::object(json, "account")),
                      {}};
    for (const auto& athlete : JsonRead::list(json, "athletes"))
        result.athletes.append(AccountJson::fromJson(athlete));
    return result;
}

SignedInAccount SignInJson::map(const QString& email) const
{
    SignedInAccount result;
    // The credentials' e-mail falls back to `email` only when the account has no user name. The
    // expiry comes from decoding the access token itself.
    result.userCredentials = UserCredentials{accessToken, refreshToken, account.username.value_or(email),
                                             Jwt::getTokenExpiration(accessToken)};
    result.user = account.mapUser();
    for (const AccountJson& athlete : athletes)
        result.athletes.append(athlete.mapAthlete());
    return result;
}

QString SignInJson::toString() const
{
    return TextForm::Builder(QStringLiteral("SignInJson"))
        .field("accessToken", SecretMask::mask)
        .field("refreshToken", SecretMask::mask)
        .field("account", account)
        .field("athletes", athletes)
        .str();
}
