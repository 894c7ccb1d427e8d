#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QNetworkReply;

// An image by address: blank → error placeholder; "assets…" ending in ".svg" → vector asset
// (tint recolours every shape); other "assets…" → raster asset; "http…" → network with a disk
// cache (loading placeholder meanwhile); anything else → a file on disk. What cannot be loaded
// shows the error placeholder (red at 20 % with an error icon), never an error.
class GenericUniversalImage final : public QWidget
{
    Q_OBJECT
public:
    enum class Source { placeholder, vectorAsset, rasterAsset, network, file };
    enum class Shown { errorPlaceholder, loadingPlaceholder, image };

    // Which loader an address goes to; comparisons are exact and case-sensitive.
    static Source sourceOf(const std::optional<QString>& address);
    // ":/assets/…" for "assets/…": assets are bundled as Qt resources.
    static QString assetPath(const QString& address);

    GenericUniversalImage(const std::optional<QString>& address, std::optional<QColor> tint,
                          std::optional<double> width, std::optional<double> height,
                          Qt::AspectRatioMode fit = Qt::KeepAspectRatio, QWidget* parent = nullptr);

    Shown shown() const { return shown_; }
    QSize sizeHint() const override;

signals:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load(const QString& address);
    void showImage(QImage image);
    void showError();
    std::optional<QColor> tint_;
    std::optional<int> width_;
    std::optional<int> height_;
    Qt::AspectRatioMode fit_;
    Shown shown_ = Shown::errorPlaceholder;
    QImage image_;
    QByteArray svg_;
    QWidget* spinner_ = nullptr;
};
