/*
 * Builds the radio row: buildRow places a painted RadioMark and the optional content, and
 * MaterialInkWell wraps that row, takes the taps and runs the action. Every size scales with
 * scaleFactor; at 1 the mark is 20 across, the spacing 12, the padding 12 above and below, and the
 * height at most 48. The selection lives only on the mark; setSelected repaints and reports it to
 * accessibility.
 */
#include "features/common/ui/generic/generic_plain_radio.h"

#include "app/app_colors.h"
#include "features/common/ui/generic/kit_accessibility.h"

#include <QHBoxLayout>
#include <QPainter>

class RadioMark final : public QWidget
{
public:
    RadioMark(double scale, QWidget* parent) : QWidget(parent)
    {
        const int side = static_cast<int>(std::lround(20 * scale));
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bool selected = false;
    bool enabled = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Disabled wins over selected, so a selected radio without an action is drawn grey, dot
        // included.
        const QColor colour = !enabled   ? QColor::fromRgba(AppColors::grey)
                              : selected ? QColor::fromRgba(AppColors::primary)
                                         : QColor(Qt::black);
        // Inset 2 with a pen of 2: at scale 1 the ring's centre line is a circle of 16, and the
        // stroke covers 1 to 19.
        const QRectF outer = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(QPen(colour, 2));
        p.drawEllipse(outer);
        if (selected) {
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            // A radius of a quarter of the ring's width: 4 at scale 1, a dot of 8 across.
            p.drawEllipse(outer.center(), outer.width() / 4, outer.height() / 4);
        }
    }
};

namespace
{

QMargins verticalPadding(double scaleFactor)
{
    const int vertical = static_cast<int>(std::lround(12 * scaleFactor));
    return {0, vertical, 0, vertical};
}

} // namespace

GenericPlainRadio::GenericPlainRadio(bool selected, QWidget* content, std::function<void()> action, double scaleFactor,
                                     QWidget* parent)
    : MaterialInkWell(buildRow(content, scaleFactor), std::move(action), 0, verticalPadding(scaleFactor), parent)
{
    // The row is built by the static buildRow before this object exists, so the mark is found
    // again by its object name.
    mark_ = static_cast<RadioMark*>(findChild<QWidget*>(QStringLiteral("radioMark")));
    setObjectName(QStringLiteral("plainRadio"));
    setMaximumHeight(static_cast<int>(std::lround(48 * scaleFactor)));
    // Set once from the action given here; nothing else in this file changes it later.
    mark_->enabled = hasAction();
    // The mark starts unselected, so a false value returns early and sends no notice.
    setSelected(selected);
}

QWidget* GenericPlainRadio::buildRow(QWidget* content, double scaleFactor)
{
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(std::lround(12 * scaleFactor)));
    auto* mark = new RadioMark(scaleFactor, row);
    mark->setObjectName(QStringLiteral("radioMark"));
    layout->addWidget(mark);
    if (content) {
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(content, 1);
    }
    return row;
}

void GenericPlainRadio::setSelected(bool selected)
{
    // An unchanged value returns here, so accessibility hears only real changes.
    if (mark_->selected == selected)
        return;
    mark_->selected = selected;
    mark_->update();
    QAccessible::State changed;
    changed.checked = true;
    KitAccessibility::stateChanged(this, changed);
}

void GenericPlainRadio::addAccessibleState(QAccessible::State& state) const
{
    MaterialInkWell::addAccessibleState(state);
    state.checkable = true;
    state.checked = isSelected();
}

bool GenericPlainRadio::isSelected() const
{
    return mark_->selected;
}
