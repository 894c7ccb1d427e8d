#pragma once

#include <QColor>
#include <QIcon>

// The platform's form of each app icon, drawn here so every desktop shows the same.
namespace AdaptiveAppIcons {
QIcon delete_(QColor colour);
// Three dots in a row.
QIcon more(QColor colour);
} // namespace AdaptiveAppIcons

// The icons the screens use.
namespace AppIcons {
inline QIcon delete_(QColor colour = Qt::black) { return AdaptiveAppIcons::delete_(colour); }
inline QIcon more(QColor colour = Qt::black) { return AdaptiveAppIcons::more(colour); }
} // namespace AppIcons
