#pragma once

#include <QColor>
#include <QWidget>

class PlainAppBar;

// The frame of a page: an optional app bar with the body below, on the page's background.
class PlainScaffold final : public QWidget
{
    Q_OBJECT
public:
    PlainScaffold(PlainAppBar* appBar, QWidget* body, QColor background, QWidget* parent = nullptr);
};
