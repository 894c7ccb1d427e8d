/*
 * Paints each icon from strokes and fills in the given colour through AdaptiveAppIcons::drawn, so
 * one drawing serves every status colour. Coordinates are laid out around a centre of (24, 24).
 * Private helpers give a round-capped pen, the shared down or up arrow, and the person figure used
 * by both person and unassign.
 */
#include "features/main/pages/screen_icons.h"

#include "app/app_colors.h"
#include "features/common/ui/generic/app_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace
{

// Round caps and joins soften line ends and corners; the default width is 4.
QPen stroke(QColor colour, double width = 4)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// An arrow along the vertical middle, pointing down (or up).
QIcon verticalArrow(QColor colour, bool down)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        p.setPen(stroke(colour, 5));
        // Down puts the tip at y 38 with barbs back to y 26; up puts it at y 10 with barbs to y
        // 22. The barbs end at x 12 and 36.
        const double tip = down ? 38 : 10;
        const double back = down ? -12 : 12;
        p.drawLine(QPointF(24, 10), QPointF(24, 38));
        p.drawLine(QPointF(24, tip), QPointF(12, tip + back));
        p.drawLine(QPointF(24, tip), QPointF(36, tip + back));
    });
}

void drawPerson(QPainter& p, QColor colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Head: a filled circle of radius 8 centred at (24, 15).
    p.drawEllipse(QPointF(24, 15), 8, 8);
    QPainterPath body;
    body.moveTo(8, 42);
    // Shoulders: a curve from (8, 42) to (40, 42) rising toward y 26, closed along the bottom
    // edge.
    body.cubicTo(8, 26, 40, 26, 40, 42);
    body.closeSubpath();
    p.drawPath(body);
}

} // namespace

namespace ScreenIcons
{

QIcon sensors(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        p.setPen(stroke(colour));
        p.setBrush(Qt::NoBrush);
        // Outline of a device 20 wide and 36 tall with a short line near its top.
        p.drawRoundedRect(QRectF(14, 6, 20, 36), 6, 6);
        p.drawLine(QPointF(20, 14), QPointF(28, 14));
    });
}

QIcon uploads(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        p.setPen(stroke(colour));
        // An upward arrow from y 30 to y 8 over a tray open at the top, running from y 32 down to
        // y 40.
        p.drawLine(QPointF(24, 8), QPointF(24, 30));
        p.drawLine(QPointF(24, 8), QPointF(15, 17));
        p.drawLine(QPointF(24, 8), QPointF(33, 17));
        p.drawLine(QPointF(8, 32), QPointF(8, 40));
        p.drawLine(QPointF(8, 40), QPointF(40, 40));
        p.drawLine(QPointF(40, 40), QPointF(40, 32));
    });
}

QIcon tune(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        p.setPen(stroke(colour));
        // Knob x for each row. The rows lie at y 12, 24 and 36, each crossed by a 10-high tick at
        // its knob.
        const double knobs[] = {30, 14, 24};
        for (int row = 0; row < 3; ++row) {
            const double y = 12 + row * 12;
            p.drawLine(QPointF(8, y), QPointF(40, y));
            p.drawLine(QPointF(knobs[row], y - 5), QPointF(knobs[row], y + 5));
        }
    });
}

QIcon help(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        p.setPen(stroke(colour));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(24, 24), 18, 18);
        QPainterPath hook;
        // Question-mark hook: one curve from (18, 19) over to (30, 19), then down to (24, 29); the
        // dot follows at (24, 35).
        hook.moveTo(18, 19);
        hook.cubicTo(18, 11, 31, 11, 30, 19);
        hook.cubicTo(30, 24, 24, 24, 24, 29);
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(24, 35), 2.5, 2.5);
    });
}

QIcon downArrow(QColor colour)
{
    return verticalArrow(colour, true);
}

QIcon upArrow(QColor colour)
{
    return verticalArrow(colour, false);
}

QIcon person(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) { drawPerson(p, colour); });
}

QIcon pending(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        p.setPen(stroke(colour));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(24, 24), 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Three dots of radius 3 across the middle of the ring.
        for (double x : {15.0, 24.0, 33.0})
            p.drawEllipse(QPointF(x, 24), 3, 3);
    });
}

QIcon checkMark(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        // A wider pen of 6 makes the check mark bolder than the other line icons.
        p.setPen(stroke(colour, 6));
        p.drawLine(QPointF(9, 25), QPointF(19, 35));
        p.drawLine(QPointF(19, 35), QPointF(39, 13));
    });
}

QIcon warning(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(24, 5), QPointF(44, 41), QPointF(4, 41)}));
        // White marks on the filled triangle; with round caps, drawPoint gives a dot as wide as
        // the pen.
        p.setPen(stroke(QColor::fromRgba(AppColors::white), 4));
        p.drawLine(QPointF(24, 18), QPointF(24, 29));
        p.drawPoint(QPointF(24, 35));
    });
}

QIcon syncArrows(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        p.setPen(stroke(colour));
        p.setBrush(Qt::NoBrush);
        const QRectF circle(9, 9, 30, 30);
        // QPainter arc angles are in sixteenths of a degree. Two 150° arcs starting at 30° and
        // 210° leave 30° gaps, where the hooks at (37, 8–16) and (11, 32–40) sit.
        p.drawArc(circle, 30 * 16, 150 * 16);
        p.drawArc(circle, 210 * 16, 150 * 16);
        p.drawLine(QPointF(37, 16), QPointF(37, 8));
        p.drawLine(QPointF(37, 16), QPointF(29, 16));
        p.drawLine(QPointF(11, 32), QPointF(11, 40));
        p.drawLine(QPointF(11, 32), QPointF(19, 32));
    });
}

QIcon error(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(24, 24), 19, 19);
        p.setPen(stroke(QColor::fromRgba(AppColors::white), 4));
        p.drawLine(QPointF(24, 13), QPointF(24, 27));
        p.drawPoint(QPointF(24, 34));
    });
}

QIcon unassign(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        drawPerson(p, colour);
        // A white 8-wide line first cuts a gap through the person; the 4-wide coloured slash drawn
        // over it then stands apart from the figure.
        p.setPen(stroke(QColor::fromRgba(AppColors::white), 8));
        p.drawLine(QPointF(8, 8), QPointF(40, 40));
        p.setPen(stroke(colour, 4));
        p.drawLine(QPointF(8, 8), QPointF(40, 40));
    });
}

QIcon scan(QColor colour)
{
    return AdaptiveAppIcons::drawn([&](QPainter& p) {
        p.setPen(stroke(colour));
        p.setBrush(Qt::NoBrush);
        // The arc runs from 60° through 360°, leaving a gap at the upper right, where the corner
        // at (38, 11) forms the arrowhead.
        p.drawArc(QRectF(9, 9, 30, 30), 60 * 16, 300 * 16);
        p.drawLine(QPointF(31, 11), QPointF(38, 11));
        p.drawLine(QPointF(38, 11), QPointF(38, 4));
    });
}

} // namespace ScreenIcons
