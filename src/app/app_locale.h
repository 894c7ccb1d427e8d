#pragma once

#include <QLocale>
#include <QString>

#include <QCoro/QCoroTask>

// Settles the locale of dates and numbers once at start-up: the system locale when it is an
// English one, plain English otherwise. The localized texts are always English.
class AppLocale final
{
public:
    AppLocale() = delete;

    // Called first by the start-up screen.
    static QCoro::Task<> init();
    // The steps of init for a given system locale (tests pass one).
    static void initWith(const QLocale& systemLocale);

    // The locale of the localized texts.
    static QLocale currentLocale();
    static QString languageCode();
};
