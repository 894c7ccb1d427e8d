#pragma once

#include <QColor>
#include <QWidget>

// A row of round dots, one per page, 10 across and 8 apart; the dot of the current page in the
// active colour. Follows a page controller's position (setPosition from its scroll signal).
class PlainPageViewIndicator final : public QWidget
{
    Q_OBJECT
public:
    PlainPageViewIndicator(int count, QColor active, QColor inactive, QWidget* parent = nullptr);
    // The pager's position in pages (fractional while scrolling).
    void setPosition(double page);
    int currentPage() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    QColor active_;
    QColor inactive_;
    double position_ = 0;
    int dot_;
    int spacing_;
};
