/*
 * Implements the log-in state's rules: whether login is allowed, a copy with the busy flag
 * changed, a masked text form, and a hash over all three fields.
 */
#include "features/common/pages/log_in/log_in_state.h"

#include "features/common/utils/string_ext.h"
#include "features/common/utils/text_form.h"

#include <QHashFunctions>

bool LogInState::canLogIn() const
{
    return isNotBlank(currentEmailAddress) && isNotBlank(currentPassword);
}

LogInState LogInState::withActionInProgress(bool value) const
{
    // The whole state is copied, so the typed fields survive when the busy flag is toggled.
    LogInState next = *this;
    next.isActionInProgress = value;
    return next;
}

QString LogInState::toString() const
{
    // A fixed mark stands for the password, whatever it holds.
    return TextForm::Builder(QStringLiteral("LogInState"))
        .field("isActionInProgress", isActionInProgress)
        .field("currentEmailAddress", currentEmailAddress)
        .field("currentPassword", QStringLiteral("********"))
        .str();
}

size_t qHash(const LogInState& state, size_t seed)
{
    // The hash uses the real password even though the text form masks it, so it agrees with
    // operator==, which compares all fields.
    return qHashMulti(seed, state.isActionInProgress, state.currentEmailAddress, state.currentPassword);
}
