/*
 * Shows the open list as a full-window child of the drop-down's window: a clear barrier that
 * closes the list on dismiss, and on it a scroll area with one button per label. setEntries
 * rebuilds the buttons only when the labels change; otherwise it just moves the chosen mark. build
 * ends in place, which sizes and positions the list against the drop-down and runs again on every
 * window resize through the event filter. A click closes the list and then emits the entry's
 * index.
 */
#include "features/common/ui/semi_custom/plain_dropdown_menu.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"
#include "features/common/ui/generic/accessible_control.h"
#include "features/common/ui/generic/kit_accessibility.h"
#include "features/common/ui/generic/modal_barrier.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace
{

// The entries' column: to screen readers a list named like its drop-down.
class DropdownEntryList final : public QWidget, public AccessibleControl
{
public:
    using QWidget::QWidget;
    QAccessible::Role accessibleRole() const override { return QAccessible::List; }
    bool listsChildren() const override { return true; }
};

// One entry: to screen readers an item of the list, selected when it is the chosen one.
class DropdownEntry final : public QPushButton, public AccessibleControl
{
public:
    explicit DropdownEntry(const QString& label)
    {
        // Set here, not through the button's constructor: Qt keeps the accessible side of a widget
        // it is first asked for, and a text set there asks before this entry is one.
        // Entries are outside text ("R&D"): a button would take "&" for a shortcut marker.
        setText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        setAccessibleName(label);
    }
    void setChosen(bool chosen)
    {
        // Only a real change is announced, so repeated setEntries calls with the same index stay
        // silent.
        if (chosen == chosen_)
            return;
        chosen_ = chosen;
        QAccessible::State changed;
        changed.selected = true;
        KitAccessibility::stateChanged(this, changed);
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::ListItem; }
    void addAccessibleState(QAccessible::State& state) const override
    {
        state.selectable = true;
        state.selected = chosen_;
    }
    bool pressFromAccessibility() override
    {
        // A screen-reader press goes through click, the same path as a mouse press, so the menu
        // closes and reports the pick.
        click();
        return true;
    }

private:
    bool chosen_ = false;
};

} // namespace

PlainDropdownMenu* PlainDropdownMenu::open(QWidget* dropdown, const QStringList& labels, int selectedIndex,
                                           int fontSize)
{
    auto* menu = new PlainDropdownMenu(dropdown, fontSize);
    menu->setEntries(labels, selectedIndex);
    return menu;
}

PlainDropdownMenu::PlainDropdownMenu(QWidget* dropdown, int fontSize)
    : QWidget(dropdown->window()), dropdown_(dropdown), fontSize_(fontSize)
{
    setObjectName(QStringLiteral("plainDropdownMenu"));
    // Covering the whole window rect lets the barrier catch taps anywhere; the filter on the
    // window keeps the menu in step with the window's size.
    setGeometry(parentWidget()->rect());
    parentWidget()->installEventFilter(this);
    barrier_ = new ModalBarrier(this, Qt::transparent, true);
    connect(barrier_, &ModalBarrier::dismissRequested, this, &PlainDropdownMenu::close);

    scroll_ = new QScrollArea(barrier_);
    scroll_->setObjectName(QStringLiteral("plainDropdownList"));
    scroll_->setFocusPolicy(Qt::NoFocus); // the keyboard goes to the entries, not the frame
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("#plainDropdownList { background: white; border: 1px solid %1; }")
                               .arg(QColor::fromRgba(AppColors::lightGrey).name()));
    auto* content = new DropdownEntryList;
    content->setObjectName(QStringLiteral("plainDropdownEntries"));
    content->setAccessibleName(dropdown->accessibleName());
    content->setStyleSheet(QStringLiteral("#plainDropdownEntries { background: white; }"));
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, AppThemeExt::scaled(this, 8), 0, AppThemeExt::scaled(this, 8));
    column_->setSpacing(0);
    scroll_->setWidget(content);
    show();
    raise();
}

void PlainDropdownMenu::setEntries(const QStringList& labels, int selectedIndex)
{
    if (closing_)
        return;
    // The emptiness check makes the first call build, since labels_ and entries_ both start empty.
    const bool sameEntries = labels == labels_ && !entries_.isEmpty();
    if (!sameEntries)
        build(labels);
    for (qsizetype i = 0; i < entries_.size(); ++i)
        static_cast<DropdownEntry*>(entries_[i])->setChosen(i == selectedIndex);
    // With unchanged labels the focus stays where the user left it; only a rebuild moves it.
    if (sameEntries)
        return;
    // An index out of range, such as -1, falls back to the first entry; with no entries nothing
    // takes the focus.
    if (QAbstractButton* chosen = entries_.value(selectedIndex, entries_.value(0)))
        chosen->setFocus(Qt::OtherFocusReason);
}

void PlainDropdownMenu::build(const QStringList& labels)
{
    labels_ = labels;
    qDeleteAll(entries_);
    entries_.clear();
    const QString entryStyle =
        QStringLiteral("QPushButton { color: %1; text-align: left; border: none; padding: 0 16px 0 12px; }"
                       "QPushButton:focus, QPushButton:hover { background: %2; }")
            .arg(QColor::fromRgba(AppColors::dark).name(), QColor::fromRgba(AppColors::lightGrey).name());
    for (int i = 0; i < labels.size(); ++i) {
        auto* entry = new DropdownEntry(labels[i]);
        entry->setFont(AppThemeData::font(fontSize_, 400));
        entry->setMinimumHeight(AppThemeExt::scaled(this, 48));
        entry->setStyleSheet(entryStyle);
        entry->installEventFilter(this);
        // Closing first emits closed, so the drop-down lets go of this menu before listeners of
        // picked run; each lambda captures its own i.
        connect(entry, &QPushButton::clicked, this, [this, i] {
            close();
            emit picked(i);
        });
        column_->addWidget(entry);
        entry->show(); // at once: the list is open already, and readers and keys find it now
        entries_ << entry;
    }
    column_->activate();
    place();
}

void PlainDropdownMenu::place()
{
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    barrier_->setGeometry(rect());
    const QRect anchor = dropdown_ ? QRect(dropdown_->mapTo(window, QPoint(0, 0)), dropdown_->size()) : QRect();
    int width = anchor.width();
    for (QAbstractButton* entry : std::as_const(entries_)) {
        // Polishing applies the entry style sheet, with its padding, before the width is read.
        entry->ensurePolished();
        width = std::max(width, entry->sizeHint().width());
    }
    const int wanted = scroll_->widget()->sizeHint().height() + 2 * scroll_->frameWidth();
    // QRect::bottom is top plus height minus one, so below counts the rows from just under the
    // drop-down to the window edge.
    const int below = window->height() - anchor.bottom() - 1;
    const int above = anchor.top();
    // Example: in a window 600 high, a drop-down at top 400 and 40 high gives bottom 439, below
    // 160 and above 400. A list wanting 300 opens upwards, 300 high, from y 100; a list wanting
    // 150 opens downwards from y 440.
    const bool downwards = wanted <= below || below >= above;
    const int height = std::min(wanted, downwards ? below : above);
    // A clipped list scrolls vertically, so room is added for the vertical scroll bar.
    if (height < wanted)
        width += scroll_->verticalScrollBar()->sizeHint().width();
    width = std::min(width + 2 * scroll_->frameWidth(), window->width());
    // Clamping keeps the list inside the window when the drop-down sits near the right edge.
    const int x = std::clamp(anchor.left(), 0, window->width() - width);
    scroll_->setGeometry(x, downwards ? anchor.bottom() + 1 : anchor.top() - height, width, height);
}

void PlainDropdownMenu::moveFocus(int step)
{
    const qsizetype count = entries_.size();
    if (count == 0)
        return;
    const qsizetype at = entries_.indexOf(qobject_cast<QAbstractButton*>(focusWidget()));
    // Steps wrap around: with 3 entries, Up from the first gives (0 - 1 + 3) % 3 = 2, the last. If
    // the focus is not on an entry, it goes to the first.
    const qsizetype to = at < 0 ? 0 : (at + step + count) % count;
    entries_[to]->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

bool PlainDropdownMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            place();
        return false;
    }
    auto* entry = qobject_cast<QAbstractButton*>(watched);
    if (!entry)
        return false;
    if (event->type() == QEvent::FocusIn)
        scroll_->ensureWidgetVisible(entry, 0, 0);
    // Keys other than Up and Down pass on, so Enter and Space reach the focused button.
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Up:
        moveFocus(-1);
        return true;
    case Qt::Key_Down:
        moveFocus(1);
        return true;
    default:
        return false;
    }
}

void PlainDropdownMenu::close()
{
    // A second close, such as a dismiss after a click, does nothing; the same flag stops
    // setEntries from rebuilding a closing list.
    if (closing_)
        return;
    closing_ = true;
    hide(); // the barrier gives the focus back to the drop-down
    emit closed();
    deleteLater();
}
