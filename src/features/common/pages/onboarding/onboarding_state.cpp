/*
 * Text form and hash of the onboarding state, both built from the page index alone.
 */
#include "features/common/pages/onboarding/onboarding_state.h"

#include <QHashFunctions>

QString OnboardingState::toString() const
{
    return QStringLiteral("OnboardingState(currentPageIndex: %1)").arg(currentPageIndex);
}

size_t qHash(const OnboardingState& state, size_t seed)
{
    return qHash(state.currentPageIndex, seed);
}
