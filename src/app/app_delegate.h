#pragma once

#include <QWidget>

class AppLifecycleListener;

// The frame around the whole navigator: shows its child and writes the app's lifecycle notices
// ("app paused", "app resumed") on logger "App". Screens that act on these notices have their
// own listeners. UI thread; owned by the root of the UI.
class AppDelegate final : public QWidget
{
    Q_OBJECT
public:
    explicit AppDelegate(QWidget* child, QWidget* parent = nullptr);
    AppLifecycleListener* lifecycle() const { return lifecycle_; }

private:
    AppLifecycleListener* lifecycle_;
};
