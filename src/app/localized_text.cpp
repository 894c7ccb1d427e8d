/*
 * Looks up a text's English string and fills its numbered placeholders by plain string
 * replacement; any language code other than "en" is a programming error.
 */
#include "app/localized_text.h"

#include "app/app_locale.h"

#include <stdexcept>

QString LocalizedText::textFor(const QString& languageCode) const
{
    if (languageCode != QLatin1String("en"))
        throw std::logic_error("No text for language " + languageCode.toStdString() + " of key " + key_);
    return QString::fromUtf8(english_);
}

QString LocalizedText::raw() const
{
    return textFor(AppLocale::languageCode());
}

QString Text1::operator()(const QString& first) const
{
    // QString::replace changes every occurrence, so a text that names {1} twice gets the argument
    // twice.
    return raw().replace(QLatin1String("{1}"), first);
}

QString Text3::operator()(const QString& first, const QString& second, const QString& third) const
{
    return raw()
        .replace(QLatin1String("{1}"), first)
        .replace(QLatin1String("{2}"), second)
        .replace(QLatin1String("{3}"), third);
}
