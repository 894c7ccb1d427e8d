#pragma once

#include <QColor>

// The house palette of the component kit and the screens.
namespace AppColors
{
inline constexpr QRgb primary = 0xFF15759E;
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb grey = 0xFFA6A6A6;
inline constexpr QRgb lightGrey = 0xFFE1E1E1;
inline constexpr QRgb dark = 0xFF222222;
inline constexpr QRgb secondaryText = 0xFF808080;
inline constexpr QRgb textFieldFill = 0xFFE3E3E3;
inline constexpr QRgb pageBackground = 0xFFF6F6F6;
inline constexpr QRgb chipBackground = 0xFFC4C4C4;
// Laid over a pressed tap area on a card.
inline constexpr QRgb pressTint = 0x1E000000;
// A pressed card.
inline constexpr QRgb pressedCard = 0xFFEEEEEE;
// Statuses: waiting for the user, queued, done.
inline constexpr QRgb mustard = 0xFFD5B60A;
inline constexpr QRgb queued = 0xF4D35E38;
inline constexpr QRgb success = 0xFF7AA534;
// The toolkit's standard red, used for errors.
inline constexpr QRgb red = 0xFFF44336;
} // namespace AppColors
