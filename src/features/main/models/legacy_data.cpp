/*
 * Prints and hashes what an earlier installation left. The text form leaves out refreshToken, so
 * the token never appears in it.
 */
#include "features/main/models/legacy_data.h"

#include "features/common/utils/text_form.h"
#include "features/main/models/record_hash.h"

QString LegacyData::toString() const
{
    return TextForm::Builder(QStringLiteral("LegacyData"))
        .field("currentActivity", currentActivity)
        .field("emailAddress", emailAddress)
        .field("assignments", assignments)
        .str();
}

size_t qHash(const LegacyData& data, size_t seed)
{
    // The hash still covers the refresh token, unlike the text form. Records that differ only in
    // the token therefore hash in step with operator==, which compares it.
    return qHashMulti(seed, RecordHash::kind("LegacyData"), RecordHash::optional(data.currentActivity),
                      RecordHash::optional(data.emailAddress), RecordHash::optional(data.refreshToken),
                      qHashRange(data.assignments.begin(), data.assignments.end()));
}
