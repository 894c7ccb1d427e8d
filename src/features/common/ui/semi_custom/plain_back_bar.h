#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

// The top bar of a pushed screen: a back button (accessible as "Back") and an optional title.
// Escape anywhere on the page (`parent`) goes back as the button does.
class PlainBackBar final : public QWidget
{
    Q_OBJECT
public:
    PlainBackBar(const QString& title, std::function<void()> back, QWidget* parent);
    QToolButton* backButton() const { return back_; }

private:
    QToolButton* back_;
};
