/*
 * Draws the drop-down face as a row with a leading stretch, an underlined label and a painted
 * arrow, and opens a PlainDropdownMenu on a click or a key. The button keeps the labels and the
 * chosen index itself, so a menu can be built from them at any time. It re-emits an open menu's
 * picked signal and forgets the menu when that menu reports closed. fitLabel recomputes the label
 * font on each new label and each resize.
 */
#include "features/common/ui/semi_custom/plain_dropdown_button.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/focus_moves.h"
#include "features/common/ui/generic/kit_accessibility.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace
{
constexpr int minFontSize = 12;

class DownArrow final : public QWidget
{
public:
    explicit DownArrow(QWidget* parent) : QWidget(parent)
    {
        // The fixed side of 32 is the arrow width that fitLabel subtracts from the room for the
        // label.
        setFixedSize(32, 32);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(AppColors::dark));
        p.drawPolygon(QPolygonF({QPointF(9.3, 12.7), QPointF(22.7, 12.7), QPointF(16, 19.3)}));
    }
};
} // namespace

PlainDropdownButton::PlainDropdownButton(double fontSize, double menuFontSize, double minWidth, QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), fontSize_(fontSize), menuFontSize_(menuFontSize)
{
    setObjectName(QStringLiteral("plainDropdown"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppThemeExt::scaled(parent, 8));
    row->addStretch(1); // content sits at the end of its row
    label_->setTextFormat(Qt::PlainText);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label's own underline: 1 in dark, 2 below the text.
    label_->setStyleSheet(QStringLiteral("color: %1; border-bottom: 1px solid %1; padding-bottom: 2px;")
                              .arg(QColor::fromRgba(AppColors::dark).name()));
    row->addWidget(label_, 0);
    row->addWidget(new DownArrow(this));
    // The unbounded width lets the face take all the width the row offers at a fixed height; any
    // other value only sets a scaled minimum width.
    if (minWidth == unboundedWidth)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setMinimumWidth(AppThemeExt::scaled(parent, minWidth));
}

PlainDropdownButton::~PlainDropdownButton()
{
    // The menu lives on the window; later, as this may end inside one of its handlers. Its focus
    // goes nowhere: not back to this drop-down, which is going.
    if (menu_) {
        FocusMoves::takeFrom(menu_);
        menu_->hide();
        menu_->deleteLater();
    }
}

void PlainDropdownButton::setEntries(const QStringList& labels, int selectedIndex)
{
    labels_ = labels;
    selectedIndex_ = selectedIndex;
    if (menu_)
        menu_->setEntries(labels, selectedIndex); // an open menu survives a new state
    // QList::value gives an empty string for an index out of range, such as -1 when the selection
    // is not among the items, so the face then shows nothing.
    const QString shown = labels.value(selectedIndex);
    // The open menu is updated above even when the shown text is unchanged; only the refit and the
    // screen-reader notice are skipped.
    if (shown == label_->text())
        return;
    label_->setText(shown);
    fitLabel();
    KitAccessibility::valueChanged(this, shown);
}

QString PlainDropdownButton::shownLabel() const
{
    return label_->text();
}

int PlainDropdownButton::shownFontSize() const
{
    return label_->font().pixelSize();
}

void PlainDropdownButton::openMenu()
{
    // At most one menu is open at a time; clicks or keys while it is open do nothing.
    if (menu_)
        return;
    menu_ = PlainDropdownMenu::open(this, labels_, selectedIndex_, static_cast<int>(menuFontSize_));
    connect(menu_, &PlainDropdownMenu::picked, this, &PlainDropdownButton::picked);
    // A menu emits closed before picked, so menu_ is already null when a picked handler re-renders
    // this button, and the closing menu is left alone.
    connect(menu_, &PlainDropdownMenu::closed, this, [this] { menu_ = nullptr; });
}

bool PlainDropdownButton::pressFromAccessibility()
{
    openMenu();
    return true;
}

void PlainDropdownButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Opening only on a release inside the face lets a press that is dragged off the widget
    // cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openMenu();
}

void PlainDropdownButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        openMenu();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PlainDropdownButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitLabel();
}

void PlainDropdownButton::fitLabel()
{
    // One line: shrink to fit the room left of the arrow, never below 12, then clip.
    const int room = std::max(0, width() - 32 - layout()->spacing());
    // Example: a width of 200 and a spacing of 8 leave room 160. A label 190 wide at size 20 loses
    // one pixel of size per pass until it fits or reaches 12; anything still too wide is clipped
    // by the maximum width. While room is 0, the starting size stays and the width is unbounded.
    int size = static_cast<int>(fontSize_);
    QFont font = AppThemeData::font(size, 500);
    while (size > minFontSize && room > 0 && QFontMetrics(font).horizontalAdvance(label_->text()) > room)
        font.setPixelSize(--size);
    label_->setFont(font);
    label_->setMaximumWidth(room > 0 ? room : QWIDGETSIZE_MAX);
}
