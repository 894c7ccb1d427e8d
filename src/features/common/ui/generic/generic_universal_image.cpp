/*
 * Shows one image picked by address. sourceOf sorts the address, and load dispatches to a loader.
 * Vector assets keep their SVG bytes and are re-rendered on each paint. Raster assets, files and
 * network replies become a QImage through showImage, and failures go through showError. Network
 * loads share one lazily built, disk-cached network manager and show a spinner until the reply
 * finishes. shown_ steers both sizeHint and paintEvent.
 */
#include "features/common/ui/generic/generic_universal_image.h"

#include "app/app_theme_data.h"
#include "features/common/ui/generic/generic_circular_progress.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QStyle>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace
{
QNetworkAccessManager& imageNetwork()
{
    // Built on first call and parented to the application object, so the manager and its cache
    // live until the application goes. Every network image shares it.
    static QNetworkAccessManager* manager = [] {
        auto* network = new QNetworkAccessManager(QCoreApplication::instance());
        auto* cache = new QNetworkDiskCache(network);
        cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                 QStringLiteral("/images"));
        network->setCache(cache);
        return network;
    }();
    return *manager;
}

// SourceIn keeps each pixel's alpha and replaces its colour, so opaque shapes take the tint and
// transparent areas stay transparent.
QImage tinted(QImage image, const QColor& tint)
{
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), tint);
    return image;
}
} // namespace

GenericUniversalImage::Source GenericUniversalImage::sourceOf(const std::optional<QString>& address)
{
    if (!address || address->trimmed().isEmpty())
        return Source::placeholder;
    if (address->startsWith(QLatin1String("assets")))
        return address->endsWith(QLatin1String(".svg")) ? Source::vectorAsset : Source::rasterAsset;
    if (address->startsWith(QLatin1String("http")))
        return Source::network;
    return Source::file;
}

QString GenericUniversalImage::assetPath(const QString& address)
{
    return QStringLiteral(":/") + address;
}

GenericUniversalImage::GenericUniversalImage(const std::optional<QString>& address, std::optional<QColor> tint,
                                             std::optional<double> width, std::optional<double> height,
                                             Qt::AspectRatioMode fit, QWidget* parent)
    : QWidget(parent), tint_(tint), fit_(fit)
{
    setObjectName(QStringLiteral("universalImage"));
    // Only the sizes given are scaled and fixed. A missing one leaves that dimension free, and
    // sizeHint fills it from the image.
    if (width)
        width_ = AppThemeExt::scaled(parent, *width);
    if (height)
        height_ = AppThemeExt::scaled(parent, *height);
    if (width_)
        setFixedWidth(*width_);
    if (height_)
        setFixedHeight(*height_);
    load(address.value_or(QString()));
}

void GenericUniversalImage::load(const QString& address)
{
    switch (sourceOf(address)) {
    case Source::placeholder:
        showError();
        return;
    case Source::vectorAsset: {
        QFile file(assetPath(address));
        // svg_ is assigned inside the condition, so the bytes stay when they parse. On failure
        // they are cleared, so paintEvent never renders them.
        if (!file.open(QIODevice::ReadOnly) || !QSvgRenderer(svg_ = file.readAll()).isValid()) {
            svg_.clear();
            showError();
            return;
        }
        shown_ = Shown::image;
        return;
    }
    case Source::rasterAsset:
    case Source::file: {
        // Files are opened by the address itself, assets by their resource path.
        const QImage image(sourceOf(address) == Source::file ? address : assetPath(address));
        image.isNull() ? showError() : showImage(image);
        return;
    }
    case Source::network: {
        shown_ = Shown::loadingPlaceholder;
        // Until the reply finishes, shown_ is loadingPlaceholder and paintEvent draws nothing, so
        // the spinner is the only thing visible.
        auto* layout = new QVBoxLayout(this);
        spinner_ = new GenericCircularProgress(palette().color(QPalette::Highlight), -1, this);
        layout->addWidget(spinner_, 0, Qt::AlignCenter);
        QNetworkRequest request{QUrl(address)};
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        QNetworkReply* reply = imageNetwork().get(request);
        // The connection uses this widget as its context, so the handler does not run once the
        // widget is gone.
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            delete spinner_;
            spinner_ = nullptr;
            QImage image;
            if (reply->error() == QNetworkReply::NoError)
                image.loadFromData(reply->readAll());
            image.isNull() ? showError() : showImage(image);
            // loaded is emitted after both success and failure, once shown_ has its final value.
            emit loaded();
        });
        // The reply outlives this widget only until it finishes.
        connect(this, &QObject::destroyed, reply, &QNetworkReply::abort);
        return;
    }
    }
}

void GenericUniversalImage::showImage(QImage image)
{
    // The image is converted to premultiplied ARGB before tinting, so the painter in tinted can
    // draw onto it with SourceIn.
    image_ = tint_ ? tinted(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), *tint_) : image;
    shown_ = Shown::image;
    updateGeometry();
    update();
}

void GenericUniversalImage::showError()
{
    shown_ = Shown::errorPlaceholder;
    image_ = {};
    update();
}

QSize GenericUniversalImage::sizeHint() const
{
    // The error placeholder has no natural size, so each unfixed side falls back to 56.
    if (shown_ == Shown::errorPlaceholder)
        return {width_.value_or(56), height_.value_or(56)};
    // Without a raster image, as for an SVG or while loading, the natural size is 48 by 48.
    const QSize natural = image_.isNull() ? QSize(48, 48) : image_.size();
    return {width_.value_or(natural.width()), height_.value_or(natural.height())};
}

void GenericUniversalImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (shown_ == Shown::errorPlaceholder) {
        p.fillRect(rect(), QColor(244, 67, 54, 51));
        const int icon = AppThemeExt::scaled(this, 24);
        const QIcon error = style()->standardIcon(QStyle::SP_MessageBoxCritical);
        error.paint(&p, QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon));
        return;
    }
    if (shown_ != Shown::image)
        return;
    // Each paint parses the SVG again and scales its default size by fit_. For example, 24x24 in a
    // 100x60 widget with KeepAspectRatio becomes 60x60, centred at x 20.
    if (!svg_.isEmpty()) {
        QSvgRenderer renderer(svg_);
        QSizeF size = renderer.defaultSize();
        size.scale(QSizeF(this->size()), fit_);
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        if (!tint_) {
            renderer.render(&p, target);
            return;
        }
        // With a tint, the SVG is drawn into a transparent layer first, so only its own pixels
        // take the colour and not the whole widget.
        QImage layer(this->size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter lp(&layer);
        renderer.render(&lp, target);
        lp.end();
        p.drawImage(0, 0, tinted(layer, *tint_));
        return;
    }
    // Raster images are scaled and centred the same way as SVGs.
    QSizeF size = image_.size();
    size.scale(QSizeF(this->size()), fit_);
    p.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), image_);
}
