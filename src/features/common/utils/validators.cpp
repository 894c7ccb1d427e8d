#include "features/common/utils/validators.h"

#include <QRegularExpression>

namespace Validators
{

bool isEmailValid(const QString& text)
{
    // The local part allows U+2019 (right single quotation mark), not the ASCII apostrophe.
    // \z, unlike $, does not match before a final line break.
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9.!#$%&\u2019*+/=?^_`{|}~-]+@[a-zA-Z0-9-]+(?:\\.[a-zA-Z0-9-]+)*\\z"));
    return pattern.match(text).hasMatch();
}

} // namespace Validators
