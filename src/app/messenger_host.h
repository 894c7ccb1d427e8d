#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// One snack bar as the messenger asks for it.
struct SnackBarRequest {
    enum class Kind { error, info };
    // app: stays its time whatever screen shows; page: belongs to the page on top when it is asked
    // for and goes, shown or waiting, when another page takes the top (what it reported is over).
    enum class Scope { app, page };
    Kind kind = Kind::info;
    Scope scope = Scope::app;
    QString message;
    std::chrono::milliseconds duration{4000};
    // The error details behind the action, when there are any.
    std::optional<QString> details;
    QString actionLabel; // empty: no action
    std::function<void()> action;
};

// The screen side of AppMessenger: the snack-bar host of the main window, which shows one
// snack bar at a time and queues the rest. The root of the UI attaches one; tests attach a
// recording one.
class MessengerHost
{
public:
    virtual ~MessengerHost() = default;
    virtual void showSnackBar(SnackBarRequest request) = 0;
};
