/*
 * Paints the app's icons with `QPainter` instead of loading image files, so every platform gets
 * the same shapes in the requested colour.
 */
#include "features/common/ui/generic/app_icons.h"

#include <QPainter>
#include <QPixmap>

QIcon AdaptiveAppIcons::drawn(const std::function<void(QPainter&)>& draw)
{
    // Shapes are placed in coordinates on this 48-unit canvas.
    constexpr int side = 48; // drawn large, scaled down by QIcon
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pixmap);
}

QIcon AdaptiveAppIcons::delete_(QColor colour)
{
    return drawn([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRect(QRectF(12, 10, 24, 4)); // lid
        p.drawRect(QRectF(20, 6, 8, 4));   // handle
        // The can body sits below the lid, from y 16 to 42.
        p.drawRoundedRect(QRectF(14, 16, 20, 26), 2, 2);
    });
}

QIcon AdaptiveAppIcons::more(QColor colour)
{
    return drawn([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Three dots of radius 4, centred on the middle row and 12 apart.
        for (double x : {12.0, 24.0, 36.0})
            p.drawEllipse(QPointF(x, 24), 4, 4);
    });
}
