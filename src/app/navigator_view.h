#pragma once

#include "app/navigator_host.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class CubitBase;
class RouteObserver;
class QScrollArea;
class QStackedLayout;

// What a route table entry builds: the page and the state holders that live and die with it.
struct BuiltRoute {
    QWidget* page = nullptr;
    QList<CubitBase*> stateHolders;
};
// The route of `page` with `stateHolders` made children of the page, so they die with it.
BuiltRoute ownedByPage(QWidget* page, const QList<CubitBase*>& stateHolders);
using RouteBuilder = std::function<BuiltRoute(const std::any& arguments)>;

// The navigator of the main window: a stack of named routes (only the top one shows) with the
// dialogs and sheets over it. A page scrolls as a whole where it gets less room than it needs.
// Removing a route closes its state holders and deletes its page. A new page starts with the
// focus on its first control; a page shown again after a pop gets its focus back where it was.
// UI thread; owned by the root of the UI.
class NavigatorView final : public QWidget, public NavigatorHost
{
    Q_OBJECT
public:
    explicit NavigatorView(QWidget* parent = nullptr);
    ~NavigatorView() override;

    void addRoute(const QString& name, RouteBuilder builder);
    // The first screen; it is not built from the route table.
    void setHome(const QString& name, BuiltRoute route);
    QStringList routeNames() const;
    QWidget* currentPage() const;
    // Told of every push and pop from now on.
    void setObserver(RouteObserver* observer) { observer_ = observer; }

    // Ignored when the route on top already has that name.
    void replaceAll(const QString& routeName, std::any arguments) override;
    void push(const QString& routeName, std::any arguments) override;
    void pop() override;
    QWidget* context() const override { return const_cast<NavigatorView*>(this); }
    void showDialog(WidgetBuilder dialog) override;
    QWidget* showSureDialog(const QString& message, std::function<void()> yesAction) override;
    void showSheet(WidgetBuilder content) override;
    void showErrorDetails(const QString& message, const QString& details) override;
    void afterCurrentFrame(std::function<void()> action) override;

signals:
    // Another page is on top now (pushed, shown again after a pop, or the whole stack replaced).
    void topChanged(QWidget* page);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Entry {
        QString name;
        QPointer<QWidget> page;
        // What the page scrolls in; it goes with it.
        QPointer<QScrollArea> frame;
        QList<QPointer<CubitBase>> stateHolders;
        // Where the focus was when a page was pushed over this one.
        QPointer<QWidget> focus;
    };
    BuiltRoute build(const QString& name, const std::any& arguments) const;
    void add(const QString& name, BuiltRoute route);
    void remove(Entry& entry);
    QHash<QString, RouteBuilder> table_;
    QList<Entry> stack_;
    QStackedLayout* layout_;
    RouteObserver* observer_ = nullptr;
};
