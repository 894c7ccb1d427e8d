#pragma once

#include <QString>

#include <any>
#include <functional>
#include <optional>

class QWidget;

// Builds a widget to show in a dialog or a sheet; the host takes ownership of what it returns.
using WidgetBuilder = std::function<QWidget*()>;

// The screen side of AppNavigator: the route stack of the main window and its overlays. The
// root of the UI attaches one; tests attach a recording one.
class NavigatorHost
{
public:
    virtual ~NavigatorHost() = default;

    // Removes every route (closing their state holders) and shows only the named one.
    virtual void replaceAll(const QString& routeName, std::any arguments) = 0;
    virtual void push(const QString& routeName, std::any arguments) = 0;
    virtual void pop() = 0;
    // The widget that dialogs and sheets are shown over (the current screen).
    virtual QWidget* context() const = 0;
    virtual void showDialog(WidgetBuilder dialog) = 0;
    // Returns the dialog shown, or null when there is no screen to show it on.
    virtual QWidget* showSureDialog(const QString& message, std::function<void()> yesAction) = 0;
    virtual void showSheet(WidgetBuilder content) = 0;
    // The red sheet with a message and its details.
    virtual void showErrorDetails(const QString& message, const QString& details) = 0;
    // Runs `action` once after the current frame has been drawn.
    virtual void afterCurrentFrame(std::function<void()> action) = 0;
};
