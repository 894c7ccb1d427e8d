/*
 * Builds the check box row: buildRow lays out a painted CheckMark, a gap and the optional label,
 * and that row becomes the content of a MaterialInkWell, which takes the taps and runs the action.
 * The tick state lives only on the mark. setTicked repaints it and tells accessibility what
 * changed, and addAccessibleState reads it back so screen readers get a checkable, checked or
 * unchecked box.
 */
#include "features/common/ui/generic/generic_plain_checkbox.h"

#include "app/app_colors.h"
#include "features/common/ui/generic/kit_accessibility.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

// The drawn box; taps fall through to the row.
class CheckMark final : public QWidget
{
public:
    CheckMark(double scale, QWidget* parent) : QWidget(parent)
    {
        const int side = static_cast<int>(std::lround(18 * scale));
        // At scale 1 the widget is 24 across; the paint insets of 3.5 leave a box rect of 17, and
        // its 1-pixel outline, drawn on the edge, reaches 18.
        setFixedSize(side + 6, side + 6);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bool ticked = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1-pixel outline on pixel centres, so it stays sharp.
        const QRectF box = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        if (ticked) {
            p.fillPath(path, QColor::fromRgba(AppColors::primary));
            p.setPen(QPen(QColor::fromRgba(AppColors::primary), 1));
            p.drawPath(path);
            // The tick stroke is a ninth of the box width, about 1.9 at scale 1, so it scales with
            // the box.
            p.setPen(QPen(Qt::white, box.width() / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({box.topLeft() + QPointF(box.width() * 0.22, box.height() * 0.52),
                                      box.topLeft() + QPointF(box.width() * 0.42, box.height() * 0.72),
                                      box.topLeft() + QPointF(box.width() * 0.78, box.height() * 0.30)}));
        } else {
            p.fillPath(path, QColor::fromRgba(AppColors::lightGrey));
            p.setPen(QPen(QColor(0, 0, 0, 38), 1));
            p.drawPath(path);
        }
    }
};

GenericPlainCheckbox::GenericPlainCheckbox(Settings settings, QWidget* parent)
    : MaterialInkWell(buildRow(settings.label, settings.gap, settings.boxScale), std::move(settings.action), 0,
                      settings.padding, parent)
{
    // The row is built by the static buildRow before this object exists, so the mark is found
    // again by its object name; the cast holds because only the CheckMark gets that name.
    mark_ = static_cast<CheckMark*>(findChild<QWidget*>(QStringLiteral("checkMark")));
    setObjectName(QStringLiteral("plainCheckbox"));
    // The mark starts unticked, so a false value returns early in setTicked; only true repaints
    // and notifies.
    setTicked(settings.ticked);
}

QWidget* GenericPlainCheckbox::buildRow(QWidget* label, double gap, double boxScale)
{
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* mark = new CheckMark(boxScale, row);
    mark->setObjectName(QStringLiteral("checkMark"));
    layout->addWidget(mark);
    layout->addSpacing(static_cast<int>(std::lround(gap)));
    if (label) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label, 1);
    }
    return row;
}

void GenericPlainCheckbox::setTicked(bool ticked)
{
    // An unchanged value returns here, so screen readers never hear of a change that did not
    // happen.
    if (mark_->ticked == ticked)
        return;
    mark_->ticked = ticked;
    mark_->update();
    // Only the checked flag is set, marking which state changed rather than its new value.
    QAccessible::State changed;
    changed.checked = true;
    KitAccessibility::stateChanged(this, changed);
}

void GenericPlainCheckbox::addAccessibleState(QAccessible::State& state) const
{
    MaterialInkWell::addAccessibleState(state);
    state.checkable = true;
    state.checked = isTicked();
}

bool GenericPlainCheckbox::isTicked() const
{
    return mark_->ticked;
}

QWidget* GenericPlainCheckbox::box() const
{
    return mark_;
}
