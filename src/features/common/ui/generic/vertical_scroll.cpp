#include "features/common/ui/generic/vertical_scroll.h"

#include "features/common/ui/generic/focus_moves.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace
{

class VerticalScrollArea final : public QScrollArea
{
public:
    explicit VerticalScrollArea(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool handled = QScrollArea::eventFilter(watched, event);
        if (watched == widget() && event->type() == QEvent::Resize)
            updateStop();
        return handled;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        updateStop();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // The toolkit's view scrolls by line and by page; to either end too.
        if (event->key() == Qt::Key_Home)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        else if (event->key() == Qt::Key_End)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        else
            QScrollArea::keyPressEvent(event);
    }

private:
    // A stop of the Tab key while there is something to scroll and no control inside to reach it by.
    void updateStop()
    {
        const bool stop = widget() && verticalScrollBar()->maximum() > 0 && !FocusMoves::firstControl(widget());
        setFocusPolicy(stop ? Qt::StrongFocus : Qt::NoFocus);
    }
};

} // namespace

QScrollArea* VerticalScroll::wrap(QWidget* content, QWidget* parent)
{
    auto* area = new VerticalScrollArea(parent);
    const bool filled = content->autoFillBackground();
    // Never wider than the view, whatever its lines ask for.
    QSizePolicy policy = content->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    content->setSizePolicy(policy);
    area->setWidget(content);
    content->setAutoFillBackground(filled); // the scroll area would paint it over
    area->viewport()->setAutoFillBackground(false);
    return area;
}
