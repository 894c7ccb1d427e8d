/*
 * Checks value behaviour of the app's state types: text forms, equality and hashing, the theme
 * extension's linear interpolation, a scale-factor update that changes nothing, the refresh-state
 * variants, and the formatting locale chosen from the system one.
 */
#include "app/app_cubit.h"
#include "app/app_locale.h"
#include "app/refresh_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{

TEST(AppState, TextFormsAndEquality)
{
    EXPECT_EQ(AppState::initial().toString(),
              "AppState(appTheme: AppTheme(themeMode: ThemeMode.light, scaleFactor: 1.0))");
    EXPECT_EQ(AppThemeExtension{1.0}.toString(), "AppThemeExtension(scaleFactor: 1.0)");
    EXPECT_EQ(AppState::initial(), (AppState{AppTheme{ThemeMode::light, 1.0}}));
    EXPECT_NE(AppTheme::initial(), (AppTheme{ThemeMode::light, 2.0}));
    // Equal states must hash alike to serve as keys in Qt's hashed containers.
    EXPECT_EQ(qHash(AppState::initial()), qHash(AppState{AppTheme{ThemeMode::light, 1.0}}));
}

TEST(AppThemeExtension, InterpolatesTheFactorLinearly)
{
    const AppThemeExtension from{1.0}, to{2.0};
    EXPECT_DOUBLE_EQ(from.lerp(to, 0.0).scaleFactor, 1.0);
    // lerp gives from + (to - from) * t, here 1.0 + (2.0 - 1.0) * 0.25 = 1.25.
    EXPECT_DOUBLE_EQ(from.lerp(to, 0.25).scaleFactor, 1.25);
    EXPECT_DOUBLE_EQ(from.lerp(to, 1.0).scaleFactor, 2.0);
}

TEST(AppCubit, ScaleFactorUpdateOnEveryBuildEmitsNothing)
{
    AppCubit cubit;
    QSignalSpy spy(&cubit, &CubitBase::stateChanged);
    cubit.scaleFactorUpdated();
    cubit.scaleFactorUpdated();
    // Neither call changes the state, so no stateChanged signal is emitted and the state stays
    // initial.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(cubit.state(), AppState::initial());
}

TEST(RefreshState, EqualityAndTextForms)
{
    using namespace RefreshStates;
    const RefreshState a = Error{"Boom", QStringLiteral("trace")};
    const RefreshState b = Error{"Boom", QStringLiteral("trace")};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Only the details differ (trace versus none), and that alone makes the states unequal.
    EXPECT_NE(a, RefreshState(Error{"Boom", std::nullopt}));
    EXPECT_NE(RefreshState(InProgress{}), RefreshState(Success{}));

    struct Case {
        RefreshState state;
        const char* text;
    };
    const Case cases[] = {
        {InProgress{}, "RefreshState.inProgress()"},
        {Success{}, "RefreshState.success()"},
        {Error{"Boom", QStringLiteral("trace")}, "RefreshState.error(errorMsg: Boom, errorDetails: trace)"},
        {Error{"Boom", std::nullopt}, "RefreshState.error(errorMsg: Boom, errorDetails: null)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toString(c.state), c.text);
    }
}

TEST(AppLocale, OnlyEnglishSystemLocalesFormatDates)
{
    // initWith changes the process-wide default locale; it is saved here and restored at the end
    // so later tests are not affected.
    const QLocale before;
    struct Case {
        const char* system;
        const char* formatting;
    };
    // Non-English system locales format as en_US, English ones keep their region, and the language
    // code is "en" in each case.
    const Case cases[] = {{"fr_FR", "en_US"}, {"de_DE", "en_US"}, {"en_GB", "en_GB"}, {"en_US", "en_US"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        AppLocale::initWith(QLocale(QString::fromLatin1(c.system)));
        EXPECT_EQ(QLocale().name(), c.formatting);
        EXPECT_EQ(AppLocale::languageCode(), "en");
    }
    QLocale::setDefault(before);
}

} // namespace
