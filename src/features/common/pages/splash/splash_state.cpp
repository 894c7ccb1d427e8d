/*
 * Gives the splash state a text form for logs and a hash built from its single field.
 */
#include "features/common/pages/splash/splash_state.h"

QString SplashState::toString() const
{
    return QStringLiteral("SplashState(refreshState: ") + ::toString(refreshState) + QLatin1Char(')');
}

size_t qHash(const SplashState& state, size_t seed)
{
    return qHash(state.refreshState, seed);
}
