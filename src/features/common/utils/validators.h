#pragma once

#include <QString>

namespace Validators
{

// True when the whole text is an e-mail address of the accepted form; a trailing line break
// makes it invalid.
bool isEmailValid(const QString& text);

} // namespace Validators
