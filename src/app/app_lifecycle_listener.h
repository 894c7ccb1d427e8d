#pragma once

#include <QObject>

#include <optional>

// Turns the application's state changes into the two notices screens act on: `paused` when the
// app stops being the active one (inactive, coming from active or from no state yet) and
// `resumed` when it becomes active. Hidden and suspended states, inactive coming back from
// hidden, and a repeated state tell nothing. Follows the running QGuiApplication. UI thread.
class AppLifecycleListener final : public QObject
{
    Q_OBJECT
public:
    explicit AppLifecycleListener(QObject* parent = nullptr);

    // One change of the application's state.
    void handleState(Qt::ApplicationState state);

signals:
    void paused();
    void resumed();

private:
    std::optional<Qt::ApplicationState> last_;
};
