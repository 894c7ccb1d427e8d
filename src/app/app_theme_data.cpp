/*
 * Builds the app's look from an AppTheme and installs it on a root widget: a palette from
 * AppColors, a Roboto font and a style sheet whose lengths are scaled. apply also stores the scale
 * factor as a property on the root, and AppThemeExt reads it back from any widget's window. The
 * style sheet selects widgets by their "kit" property, and by "invalid" for fields. Components
 * must set those properties to get the styles.
 */
#include "app/app_theme_data.h"

#include "app/app_colors.h"
#include "features/common/ui/generic/button_keys.h"
#include "features/common/ui/generic/focus_in_sight.h"
#include "features/common/ui/generic/focus_ring.h"

#include <QWidget>

#include <cmath>

namespace
{
// The property name on the root widget under which apply stores the scale factor.
// appThemeExtension looks it up on a widget's window, so both must use this same name.
constexpr const char* scaleProperty = "appThemeScaleFactor";

// Formats a colour as #AARRGGBB, which keeps the alpha channel in the style sheet.
QString css(QRgb rgb)
{
    return QColor::fromRgba(rgb).name(QColor::HexArgb);
}
} // namespace

QPalette AppThemeData::palette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgba(AppColors::pageBackground));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor::fromRgba(AppColors::dark));
    palette.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::dark));
    palette.setColor(QPalette::ButtonText, QColor::fromRgba(AppColors::dark));
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::Highlight, QColor::fromRgba(AppColors::primary));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(AppColors::grey));
    palette.setColor(QPalette::Link, QColor::fromRgba(AppColors::primary));
    // The disabled group is set only for ButtonText and WindowText. Other roles keep the values
    // set above for every group.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor::fromRgba(AppColors::grey));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor::fromRgba(AppColors::grey));
    return palette;
}

QFont AppThemeData::font(int pixelSize, int weight)
{
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(pixelSize);
    // The weight is a raw number cast to QFont::Weight, so 400 is normal and 500 medium.
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QString AppThemeData::styleSheet(const AppTheme& theme)
{
    // Scales a length and rounds it to whole pixels. At scale 1.5, px(5) is lround(7.5), which
    // gives "8px". The 1px borders are written literally and do not scale.
    const auto px = [&](double length) { return QString::number(std::lround(length * theme.scaleFactor)) + "px"; };
    QString s;
    // The kit's focus ring marks the focused button; the style's own faint rectangle would be a
    // second mark inside it.
    s += "QAbstractButton { outline: none; }\n";
    // Filled buttons.
    s += "QPushButton[kit=\"elevated\"] { background: " + css(AppColors::primary) +
         "; color: white; border: none; "
         "border-radius: " +
         px(5) + "; padding: " + px(14) + " " + px(21) +
         "; font-family: Roboto; "
         "font-size: " +
         px(20) + "; font-weight: 500; }\n";
    // The disabled rule follows the base rule, so its background and colour override those of the
    // base rule.
    s += "QPushButton[kit=\"elevated\"]:disabled { background: " + css(AppColors::lightGrey) +
         "; color: " + css(AppColors::grey) + "; }\n";
    // Outlined buttons: label and outline in their colour on a transparent ground.
    s += "QPushButton[kit=\"outlined\"] { background: transparent; border: 1px solid palette(highlight); "
         "color: palette(highlight); border-radius: " +
         px(7) + "; padding: " + px(18) + " " + px(21) +
         "; "
         "font-family: Roboto; font-size: " +
         px(15) + "; }\n";
    s += "QPushButton[kit=\"outlined\"]:disabled { border-color: " + css(AppColors::grey) +
         "; color: " + css(AppColors::grey) + "; }\n";
    // Text buttons.
    s += "QPushButton[kit=\"text\"] { background: transparent; border: none; color: palette(highlight); "
         "padding: " +
         px(12) + " " + px(16) + "; font-family: Roboto; font-size: " + px(14) + "; }\n";
    s += "QPushButton[kit=\"text\"]:disabled { color: " + css(AppColors::grey) + "; }\n";
    // Text fields.
    s += "QLineEdit[kit=\"field\"] { background: " + css(AppColors::textFieldFill) +
         "; color: " + css(AppColors::dark) + "; border: 1px solid transparent; border-radius: " + px(5) +
         "; padding: " + px(18) + " " + px(21) +
         "; "
         "font-size: " +
         px(16) + "; }\n";
    s += "QLineEdit[kit=\"field\"]:focus { border: 1px solid " + css(AppColors::primary) + "; }\n";
    // A field whose "invalid" property is "true" gets a red border. This rule comes after :focus,
    // so a focused invalid field stays red.
    s += "QLineEdit[kit=\"field\"][invalid=\"true\"] { border: 1px solid " + css(AppColors::red) + "; }\n";
    s += "QLabel[kit=\"fieldError\"] { color: " + css(AppColors::red) + "; font-size: " + px(14) + "; }\n";
    return s;
}

void AppThemeData::apply(QWidget& root, const AppTheme& theme)
{
    // The factor is stored on the root so that widgets in this window read the same value the
    // style sheet was built with.
    root.setProperty(scaleProperty, theme.scaleFactor);
    root.setPalette(palette());
    root.setFont(font());
    root.setStyleSheet(styleSheet(theme));
    // The focus ring, focus-in-sight and button-key rules are installed on the same root after the
    // style.
    FocusRing::attach(root);
    FocusInSight::attach(root);
    ButtonKeys::attach(root);
}

AppThemeExtension AppThemeExt::appThemeExtension(const QWidget* widget)
{
    // Reads the property from the widget's top-level window. A null widget, or a window without
    // the property, such as one apply was not called on, falls back to scale 1.0.
    const QVariant factor = widget ? widget->window()->property(scaleProperty) : QVariant();
    return {factor.isValid() ? factor.toDouble() : 1.0};
}

int AppThemeExt::scaled(const QWidget* widget, double length)
{
    // For example, scaled(widget, 21) at scale 1.25 is lround(26.25), which gives 26.
    return static_cast<int>(std::lround(length * appThemeExtension(widget).scaleFactor));
}
