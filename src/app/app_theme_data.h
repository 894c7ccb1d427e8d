#pragma once

#include "app/app_theme.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QWidget;

// The theme built from AppTheme: palette, font and the house styles of buttons, fields, icons
// and dividers, applied to the whole widget tree of the main window. The scale factor travels
// with the window so every component can read it.
class AppThemeData final
{
public:
    AppThemeData() = delete;

    static QPalette palette();
    static QFont font(int pixelSize = 14, int weight = 400);
    static QString styleSheet(const AppTheme& theme);
    // Installs palette, font, style sheet and scale factor on `root` (normally the main window),
    // and the kit's keyboard rules: the focus ring and Return on buttons.
    static void apply(QWidget& root, const AppTheme& theme);
};

// Reads the theme extension of the window a widget is in (scale 1.0 outside a themed window).
namespace AppThemeExt
{
AppThemeExtension appThemeExtension(const QWidget* widget);
// `length` times the scale factor, rounded.
int scaled(const QWidget* widget, double length);
} // namespace AppThemeExt
