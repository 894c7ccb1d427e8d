#pragma once

#include <QString>

// The state of the onboarding screen: the page the carousel reported last.
struct OnboardingState {
    int currentPageIndex = 0;

    static OnboardingState initial() { return {}; }
    bool operator==(const OnboardingState&) const = default;
    QString toString() const;
};

size_t qHash(const OnboardingState& state, size_t seed = 0);
