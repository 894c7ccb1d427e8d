#pragma once

#include <QList>
#include <QString>

// One page of the onboarding carousel.
struct OnboardingItem {
    int index = 0;
    QString imageUri;
    QString title;
    QString subtitle;
    QString msg;

    bool operator==(const OnboardingItem&) const = default;
    QString toString() const;
};

size_t qHash(const OnboardingItem& item, size_t seed = 0);

namespace OnboardingItems
{
// The five pages, in order, built once from the localized texts.
const QList<OnboardingItem>& items();
// The last page: its button starts the app.
inline constexpr int doneOnboardingIndex = 4;
} // namespace OnboardingItems
