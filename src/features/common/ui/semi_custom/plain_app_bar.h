#pragma once

#include <QColor>
#include <QWidget>

// The top bar of a page: title on the background colour; 56 high whatever the scale factor.
class PlainAppBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int preferredHeight = 56;

    PlainAppBar(const QString& title, QColor background, QColor foreground = Qt::black, QWidget* parent = nullptr);
    QSize sizeHint() const override;
};
