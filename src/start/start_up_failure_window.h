#pragma once

#include <exception>

class QWidget;

// The message window of a start-up that cannot go on: the user reads what went wrong first; once
// they close it the error goes to the crash hooks and the process ends with a non-zero status.
// Shared by the service set-up and the start-up screen. UI thread.
class StartUpFailureWindow final
{
public:
    // Object name of the message window.
    static constexpr const char* name = "startUpFailure";

    // Writes the error to stderr, hides `appWindow` (the half-built app behind it) and shows the
    // message window without waiting.
    static void show(std::exception_ptr error, QWidget& appWindow);
};
