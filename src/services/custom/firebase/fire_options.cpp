/*
 * Builds, prints and hashes the cloud project options: fromBuildSettings reads each build setting
 * and strips trailing slashes from the three URLs, toString prints every field but the API key,
 * and qHash mixes all six fields.
 */
#include "services/custom/firebase/fire_options.h"

#include "features/common/utils/text_form.h"
#include "start/build_settings.h"

#include <QHashFunctions>

namespace
{

QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

QString FireOptions::toString() const
{
    return TextForm::Builder(QStringLiteral("FireOptions"))
        .field("projectId", projectId)
        .field("appId", appId)
        .field("documentStoreBaseUrl", documentStoreBaseUrl)
        .field("remoteConfigUrl", remoteConfigUrl)
        .field("installationsUrl", installationsUrl)
        .str();
}

FireOptions FireOptions::fromBuildSettings()
{
    return FireOptions{
        BuildSettings::projectId(),
        BuildSettings::apiKey(),
        BuildSettings::appId(),
        withoutTrailingSlash(BuildSettings::documentStoreBaseUrl()),
        withoutTrailingSlash(BuildSettings::remoteConfigUrl()),
        withoutTrailingSlash(BuildSettings::installationsUrl()),
    };
}

size_t qHash(const FireOptions& options, size_t seed)
{
    // All six fields are hashed, the API key included, the same fields the defaulted operator==
    // compares.
    return qHashMulti(seed, options.projectId, options.apiKey, options.appId, options.documentStoreBaseUrl,
                      options.remoteConfigUrl, options.installationsUrl);
}
