#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

// A horizontally paged view: one page fills the view; a drag moves the pages with the pointer
// and, on release, settles on the page nearest to where they were left (a drag past the middle
// turns the page). Reports its position in pages while it moves and its current page (the
// nearest one) whenever that changes. Only the pages that lie in the view are shown. UI thread;
// owns its pages.
class PageView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int settleMilliseconds = 300;

    explicit PageView(QWidget* parent = nullptr);

    void addPage(QWidget* page);
    int count() const { return static_cast<int>(pages_.size()); }
    QWidget* page(int index) const { return pages_.value(index); }
    // In pages; fractional while moving.
    double position() const { return position_; }
    int currentPage() const;
    // Scrolls to `index` over `milliseconds` with an ease-in curve.
    void animateToPage(int index, int milliseconds = settleMilliseconds);
    bool isMoving() const;

signals:
    void positionChanged(double position);
    void currentPageChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setPosition(double position);
    void place();
    QList<QWidget*> pages_;
    QVariantAnimation* animation_;
    double position_ = 0;
    int reportedPage_ = 0;
    std::optional<double> dragStartX_;
    double dragStartPosition_ = 0;
};
