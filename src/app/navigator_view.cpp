#include "app/navigator_view.h"

#include "app/route_observer.h"
#include "features/common/ui/generic/focus_moves.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/common/ui/generic/vertical_scroll.h"
#include "features/common/ui/semi_custom/error_details_sheet.h"
#include "features/common/ui/semi_custom/sure_dialog.h"
#include "features/common/utils/cubit.h"

#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>

#include <stdexcept>

NavigatorView::NavigatorView(QWidget* parent) : QWidget(parent), layout_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("navigator"));
}

NavigatorView::~NavigatorView()
{
    for (Entry& entry : stack_) {
        for (const QPointer<CubitBase>& holder : entry.stateHolders) {
            if (holder)
                holder->close();
        }
    }
}

void NavigatorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window may have turned active while the navigator was still hidden: the focus its page
    // chose takes effect now.
    QWidget* focus = window()->focusWidget();
    if (focus && isAncestorOf(focus) && !focus->hasFocus() && isActiveWindow())
        focus->setFocus(Qt::OtherFocusReason);
}

void NavigatorView::addRoute(const QString& name, RouteBuilder builder)
{
    table_.insert(name, std::move(builder));
}

BuiltRoute ownedByPage(QWidget* page, const QList<CubitBase*>& stateHolders)
{
    for (CubitBase* holder : stateHolders)
        holder->setParent(page);
    return {page, stateHolders};
}

void NavigatorView::setHome(const QString& name, BuiltRoute route)
{
    add(name, std::move(route));
}

QStringList NavigatorView::routeNames() const
{
    QStringList names;
    for (const Entry& entry : stack_)
        names << entry.name;
    return names;
}

QWidget* NavigatorView::currentPage() const
{
    return stack_.isEmpty() ? nullptr : stack_.last().page.data();
}

BuiltRoute NavigatorView::build(const QString& name, const std::any& arguments) const
{
    const auto it = table_.constFind(name);
    if (it == table_.constEnd())
        throw std::logic_error(("Unknown route [" + name + "]").toStdString());
    return it.value()(arguments);
}

void NavigatorView::add(const QString& name, BuiltRoute route)
{
    // A page in less room than it needs (the error bar takes some) scrolls as a whole.
    QScrollArea* frame = VerticalScroll::wrap(route.page);
    Entry entry{name, route.page, frame, {}, {}};
    for (CubitBase* holder : route.stateHolders)
        entry.stateHolders << holder;
    // Taken from the page shown so far before it hides, so that the toolkit does not pass it on by
    // Tab order; a page left below remembers it for when it shows again.
    QWidget* had = FocusMoves::takeFrom(layout_->currentWidget());
    if (!stack_.isEmpty())
        stack_.last().focus = had;
    layout_->addWidget(frame);
    layout_->setCurrentWidget(frame);
    stack_ << entry;
    // A new page starts on its first control (a page still loading gets it when it shows one).
    FocusMoves::giveBack(nullptr, route.page);
    emit topChanged(route.page);
}

void NavigatorView::remove(Entry& entry)
{
    for (const QPointer<CubitBase>& holder : entry.stateHolders) {
        if (holder)
            holder->close();
    }
    if (entry.frame) {
        layout_->removeWidget(entry.frame);
        entry.frame->hide();
        // Later: the caller may be running inside this page or one of its state holders.
        entry.frame->deleteLater();
    }
}

void NavigatorView::replaceAll(const QString& routeName, std::any arguments)
{
    // A second move to the screen on top (a double click) must not build it again: two main
    // pages would both scan.
    if (!stack_.isEmpty() && stack_.last().name == routeName)
        return;
    BuiltRoute route = build(routeName, arguments); // an unknown name leaves the stack as it is
    for (auto* overlay : findChildren<OverlayRoute*>(Qt::FindDirectChildrenOnly))
        overlay->close();
    QList<Entry> old = std::exchange(stack_, {});
    add(routeName, std::move(route));
    for (Entry& entry : old)
        remove(entry);
}

void NavigatorView::push(const QString& routeName, std::any arguments)
{
    BuiltRoute route = build(routeName, arguments);
    const QString previous = stack_.isEmpty() ? QString() : stack_.last().name;
    add(routeName, std::move(route));
    if (observer_)
        observer_->didPush(routeName, previous);
}

void NavigatorView::pop()
{
    if (stack_.size() < 2)
        return; // the last route stays: an empty window would be a dead end
    Entry top = stack_.takeLast();
    FocusMoves::takeFrom(top.page);
    remove(top);
    layout_->setCurrentWidget(stack_.last().frame);
    FocusMoves::giveBack(stack_.last().focus, stack_.last().page);
    emit topChanged(stack_.last().page);
    if (observer_)
        observer_->didPop(top.name, stack_.last().name);
}

void NavigatorView::showDialog(WidgetBuilder dialog)
{
    OverlayRoute::showDialog(this, dialog());
}

QWidget* NavigatorView::showSureDialog(const QString& message, std::function<void()> yesAction)
{
    return OverlayRoute::showDialog(this, SureDialog::create(message, std::move(yesAction)));
}

void NavigatorView::showSheet(WidgetBuilder content)
{
    OverlayRoute::showSheet(this, content());
}

void NavigatorView::showErrorDetails(const QString& message, const QString& details)
{
    OverlayRoute::showSheet(this, new ErrorDetailsSheet(message, details, this));
}

void NavigatorView::afterCurrentFrame(std::function<void()> action)
{
    // Queued behind the pending paint of the current frame.
    QTimer::singleShot(0, this, std::move(action));
}
