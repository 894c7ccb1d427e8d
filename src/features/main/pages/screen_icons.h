#pragma once

#include <QColor>
#include <QIcon>

// The icons of the main page's rail, the sensor cards and the sensor sheet, painted in the given
// colour so that one drawing serves every status colour.
namespace ScreenIcons
{
// Rail.
QIcon sensors(QColor colour);
QIcon uploads(QColor colour);
QIcon tune(QColor colour); // three sliders
QIcon help(QColor colour);
// Cards and sheet.
QIcon downArrow(QColor colour);
QIcon upArrow(QColor colour);
QIcon person(QColor colour);
QIcon pending(QColor colour);
QIcon checkMark(QColor colour);
QIcon warning(QColor colour);
QIcon syncArrows(QColor colour);
QIcon error(QColor colour);
QIcon unassign(QColor colour);
QIcon scan(QColor colour);
} // namespace ScreenIcons
