#pragma once

#include <QString>

#include <cstddef>

enum class ThemeMode { light };

// The theme settings of the app: always light at scale 1.0 on this desktop build.
struct AppTheme {
    ThemeMode themeMode = ThemeMode::light;
    double scaleFactor = 1.0;

    static AppTheme initial() { return {}; }
    bool operator==(const AppTheme&) const = default;
    QString toString() const;
};

size_t qHash(const AppTheme& theme, size_t seed = 0);

// Carries the scale factor from the theme to the component kit, which multiplies its lengths by it.
struct AppThemeExtension {
    double scaleFactor = 1.0;

    // Linear between this and `other` at t (0 gives this, 1 gives other).
    AppThemeExtension lerp(const AppThemeExtension& other, double t) const;
    bool operator==(const AppThemeExtension&) const = default;
    QString toString() const;
};
