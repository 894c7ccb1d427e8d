#include "exit_deadline.h"
#include "main_window.h"

#include "start/app_entry.h"
#include "start/application.h"

// The executable: creates the application object and the main window, hands the window to the
// app library's entry point and runs the event loop. Closing the last window ends the process
// with status 0, also while sensors are busy: the app stops its sensor work as the event loop
// ends, and whatever clean-up is left gets a few seconds.
//
// Every platform layer the app uses (keychain, preferences, directories, HTTP, reachability,
// USB, file dialogs, opening URLs, device information, window control, self-update) lives in the
// app library behind its service. Analytics, Bluetooth, an embedded web view, a second error
// reporter and a share sheet are never called by the app and have no layer.
int main(int argc, char** argv)
{
    Application application(argc, argv);
    MainWindow window;
    AppEntry entry(window);
    entry.start();
    const int status = Application::exec();
    ExitDeadline::start(status, std::chrono::seconds(4));
    return status;
}
