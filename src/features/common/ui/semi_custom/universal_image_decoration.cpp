/*
 * Loads a local image once at construction, picking the loader by the address's source kind. It
 * paints the image scaled to the widget's width from the top-left. Network and placeholder
 * addresses leave it empty.
 */
#include "features/common/ui/semi_custom/universal_image_decoration.h"

#include "features/common/ui/generic/generic_universal_image.h"

#include <QPainter>
#include <QSvgRenderer>

UniversalImageDecoration::UniversalImageDecoration(const QString& address, QWidget* parent) : QWidget(parent)
{
    using Source = GenericUniversalImage::Source;
    switch (GenericUniversalImage::sourceOf(address)) {
    case Source::vectorAsset: {
        QSvgRenderer renderer(GenericUniversalImage::assetPath(address));
        if (renderer.isValid()) {
            // An SVG is rasterised at its default size onto a transparent canvas; an invalid file
            // leaves the image null.
            image_ = QImage(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
            image_.fill(Qt::transparent);
            QPainter p(&image_);
            renderer.render(&p);
        }
        break;
    }
    case Source::rasterAsset:
        image_.load(GenericUniversalImage::assetPath(address));
        break;
    case Source::file:
        image_.load(address);
        break;
    case Source::placeholder:
    case Source::network:
        break; // only local images decorate a box
    }
}

void UniversalImageDecoration::paintEvent(QPaintEvent*)
{
    // A null image paints nothing, and hasImage reports false.
    if (image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Keeps the aspect ratio: a 200x100 image in a 400-wide box is drawn 200 high.
    const double height = image_.height() * double(width()) / image_.width();
    p.drawImage(QRectF(0, 0, width(), height), image_);
}
