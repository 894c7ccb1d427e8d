/*
 * Gives onboarding items their text form and hash, and builds the fixed list of carousel pages.
 */
#include "features/common/pages/onboarding/onboarding_item.h"

#include "app/app_texts.h"
#include "features/common/utils/text_form.h"

#include <QHashFunctions>

QString OnboardingItem::toString() const
{
    return TextForm::Builder(QStringLiteral("OnboardingItem"))
        .field("index", index)
        .field("imageUri", imageUri)
        .field("title", title)
        .field("subtitle", subtitle)
        .field("msg", msg)
        .str();
}

size_t qHash(const OnboardingItem& item, size_t seed)
{
    // Hashes every field that the defaulted operator== compares, so equal items hash equal.
    return qHashMulti(seed, item.index, item.imageUri, item.title, item.subtitle, item.msg);
}

const QList<OnboardingItem>& OnboardingItems::items()
{
    // This is a function-local static, so the localized texts are read on the first call only and
    // are not rebuilt afterwards. Each index equals the item's position in the list. The last
    // entry's message is empty; the page leaves it out anyway.
    static const QList<OnboardingItem> all = {
        {0, QStringLiteral("assets/images/onboarding1.png"), AppTexts::onboarding1Title(),
         AppTexts::onboarding1Subtitle(), AppTexts::onboarding1Msg()},
        {1, QStringLiteral("assets/images/onboarding2.png"), AppTexts::onboarding2Title(),
         AppTexts::onboarding2Subtitle(), AppTexts::onboarding2Msg()},
        {2, QStringLiteral("assets/images/onboarding3.png"), AppTexts::onboarding3Title(),
         AppTexts::onboarding3Subtitle(), AppTexts::onboarding3Msg()},
        {3, QStringLiteral("assets/images/onboarding4.png"), AppTexts::onboarding4Title(),
         AppTexts::onboarding4Subtitle(), AppTexts::onboarding4Msg()},
        {4, QStringLiteral("assets/images/onboarding5.png"), AppTexts::allDone(), AppTexts::readyToStart(), QString()},
    };
    return all;
}
