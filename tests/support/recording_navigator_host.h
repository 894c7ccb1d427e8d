#pragma once

#include "app/navigator_host.h"

#include <QStringList>

// A navigator host without screens: records every request so tests of state holders and use
// cases can check where they navigated and what they asked to show.
class RecordingNavigatorHost final : public NavigatorHost
{
public:
    struct SureDialog {
        QString message;
        std::function<void()> yesAction;
    };
    struct ErrorDetails {
        QString message;
        QString details;
    };

    void replaceAll(const QString& routeName, std::any arguments) override;
    void push(const QString& routeName, std::any arguments) override;
    void pop() override;
    QWidget* context() const override { return nullptr; }
    void showDialog(WidgetBuilder dialog) override { dialogs.push_back(std::move(dialog)); }
    QWidget* showSureDialog(const QString& message, std::function<void()> yesAction) override;
    void showSheet(WidgetBuilder content) override { sheets.push_back(std::move(content)); }
    void showErrorDetails(const QString& message, const QString& details) override;
    // Deferred actions wait in `pendingFrameActions` until runFrame().
    void afterCurrentFrame(std::function<void()> action) override;
    void runFrame();

    QStringList routes;             // the stack, bottom first
    QList<std::any> routeArguments; // parallel to routes
    QStringList log;                // "replaceAll:Main", "push:Dev", "pop"
    std::vector<WidgetBuilder> dialogs;
    std::vector<WidgetBuilder> sheets;
    std::vector<SureDialog> sureDialogs;
    std::vector<ErrorDetails> errorDetails;
    std::vector<std::function<void()>> pendingFrameActions;
};
