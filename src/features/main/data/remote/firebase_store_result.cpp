/*
 * Renders store results as text and hashes them in line with their equality: every success hashes
 * alike, and failures hash by their details alone.
 */
#include "features/main/data/remote/firebase_store_result.h"

#include "features/common/utils/text_form.h"

#include <QHashFunctions>

QString FirebaseStoreFailure::toString() const
{
    return QStringLiteral("StoreResult.failure(errorMsg: ") + TextForm::of(errorMsg) +
           QStringLiteral(", errorDetails: ") + errorDetails + QLatin1Char(')');
}

QString toString(const FirebaseStoreResult& result)
{
    return std::visit([](const auto& value) { return value.toString(); }, result);
}

size_t qHash(const FirebaseStoreResult& result, size_t seed)
{
    if (const auto* failure = std::get_if<FirebaseStoreFailure>(&result))
        return qHashMulti(seed, 1, failure->errorDetails);
    return qHashMulti(seed, 0);
}
