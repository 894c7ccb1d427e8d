/*
 * Gives AppTheme a text form and a hash, and gives AppThemeExtension linear interpolation of its
 * scale factor and a text form.
 */
#include "app/app_theme.h"

#include "features/common/utils/text_form.h"

#include <QHashFunctions>

QString AppTheme::toString() const
{
    // Writes a fixed "ThemeMode.light" rather than reading themeMode, since light is the only
    // value the enum has.
    return TextForm::Builder(QStringLiteral("AppTheme"))
        .field("themeMode", QStringLiteral("ThemeMode.light"))
        .field("scaleFactor", scaleFactor)
        .str();
}

size_t qHash(const AppTheme& theme, size_t seed)
{
    // Hashes the mode as its int value together with the scale factor, so two themes that compare
    // equal also hash equally.
    return qHashMulti(seed, static_cast<int>(theme.themeMode), theme.scaleFactor);
}

AppThemeExtension AppThemeExtension::lerp(const AppThemeExtension& other, double t) const
{
    // Plain linear blend that does not clamp t. For example, 1.0 toward 2.0 at t = 0.25 gives
    // 1.25, and t = 2 gives 3.0.
    return {scaleFactor + (other.scaleFactor - scaleFactor) * t};
}

QString AppThemeExtension::toString() const
{
    return TextForm::Builder(QStringLiteral("AppThemeExtension")).field("scaleFactor", scaleFactor).str();
}
