/*
 * Gives RemoteConfig a readable text form for logs and a Qt hash so it can serve as a QHash or
 * QSet key. Both cover the same five fields that the defaulted operator== compares, so two configs
 * that compare equal also hash alike.
 */
#include "services/generic/remote_config.h"

#include "features/common/utils/text_form.h"

#include <QHashFunctions>

QString RemoteConfig::toString() const
{
    return TextForm::Builder(QStringLiteral("RemoteConfig"))
        .field("androidStoreVersionCode", androidStoreVersionCode)
        .field("iosStoreVersionCode", iosStoreVersionCode)
        .field("macosStoreVersionCode", macosStoreVersionCode)
        .field("windowsStoreVersionCode", windowsStoreVersionCode)
        .field("isUpdateMandatory", isUpdateMandatory)
        .str();
}

size_t qHash(const RemoteConfig& config, size_t seed)
{
    return qHashMulti(seed, config.androidStoreVersionCode, config.iosStoreVersionCode, config.macosStoreVersionCode,
                      config.windowsStoreVersionCode, config.isUpdateMandatory);
}
