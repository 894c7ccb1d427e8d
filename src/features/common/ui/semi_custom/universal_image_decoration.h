#pragma once

#include <QImage>
#include <QWidget>

// A box whose background is an image by address (assets, network is not used here, or a file):
// fitted to the box's width, aligned to the top centre, not repeated. Children draw over it.
class UniversalImageDecoration final : public QWidget
{
    Q_OBJECT
public:
    explicit UniversalImageDecoration(const QString& address, QWidget* parent = nullptr);
    bool hasImage() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};
