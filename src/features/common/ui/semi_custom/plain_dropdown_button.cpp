#include "features/common/ui/semi_custom/plain_dropdown_button.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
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
    : QWidget(parent), label_(new QLabel(this)), menu_(new QMenu(this)), fontSize_(fontSize),
      menuFontSize_(menuFontSize)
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
    if (minWidth == unboundedWidth)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setMinimumWidth(AppThemeExt::scaled(parent, minWidth));
    menu_->setStyleSheet(QStringLiteral("QMenu::item { color: %1; padding-left: 12px; min-height: %2px; "
                                        "font-size: %3px; }")
                             .arg(QColor::fromRgba(AppColors::dark).name())
                             .arg(AppThemeExt::scaled(parent, 48) - 8)
                             .arg(static_cast<int>(menuFontSize_)));
}

void PlainDropdownButton::setEntries(const QStringList& labels, int selectedIndex)
{
    menu_->clear();
    for (int i = 0; i < labels.size(); ++i) {
        // Entries are outside text ("R&D"): a menu would take "&" for a shortcut marker.
        QAction* action = menu_->addAction(QString(labels[i]).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(action, &QAction::triggered, this, [this, i] { emit picked(i); });
    }
    label_->setText(labels.value(selectedIndex));
    setAccessibleName(label_->text());
    fitLabel();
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
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void PlainDropdownButton::mouseReleaseEvent(QMouseEvent* event)
{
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
    int size = static_cast<int>(fontSize_);
    QFont font = AppThemeData::font(size, 500);
    while (size > minFontSize && room > 0 && QFontMetrics(font).horizontalAdvance(label_->text()) > room)
        font.setPixelSize(--size);
    label_->setFont(font);
    label_->setMaximumWidth(room > 0 ? room : QWIDGETSIZE_MAX);
}
