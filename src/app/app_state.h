#pragma once

#include "app/app_theme.h"

// The app-wide state: only the theme settings.
struct AppState {
    AppTheme appTheme;

    static AppState initial() { return {AppTheme::initial()}; }
    bool operator==(const AppState&) const = default;
    QString toString() const;
};

size_t qHash(const AppState& state, size_t seed = 0);
