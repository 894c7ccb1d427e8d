#include "app/app_locale.h"

#include "services/generic/logger.h"

QCoro::Task<> AppLocale::init()
{
    // Qt's locale data is built in, so there is nothing further to load and wait for.
    initWith(QLocale::system());
    co_return;
}

void AppLocale::initWith(const QLocale& systemLocale)
{
    const QLocale formatting =
        systemLocale.name().startsWith(QLatin1String("en")) ? systemLocale : QLocale(QStringLiteral("en"));
    QLocale::setDefault(formatting);
    Logger("AppLocale").fine(QStringLiteral("Current locale is ") + currentLocale().name().section('_', 0, 0));
}

QLocale AppLocale::currentLocale()
{
    return QLocale(QLocale::English);
}

QString AppLocale::languageCode()
{
    return QStringLiteral("en");
}
