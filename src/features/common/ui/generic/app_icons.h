#pragma once

#include <QColor>
#include <QIcon>

#include <functional>

class QPainter;

// The platform's form of each app icon, drawn here so every desktop shows the same.
namespace AdaptiveAppIcons
{
// An icon painted by `draw` on a transparent 48 x 48 canvas, antialiased.
QIcon drawn(const std::function<void(QPainter&)>& draw);
QIcon delete_(QColor colour);
// Three dots in a row.
QIcon more(QColor colour);
} // namespace AdaptiveAppIcons

// The icons the screens use.
namespace AppIcons
{
inline QIcon delete_(QColor colour = Qt::black)
{
    return AdaptiveAppIcons::delete_(colour);
}
inline QIcon more(QColor colour = Qt::black)
{
    return AdaptiveAppIcons::more(colour);
}
} // namespace AppIcons
