#include "main_window.h"

#include "start/app_entry.h"
#include "start/application.h"

// The executable: creates the application object and the main window, hands the window to the
// app library's entry point and runs the event loop. Closing the last window ends the process.
int main(int argc, char** argv)
{
    Application application(argc, argv);
    MainWindow window;
    AppEntry entry(window);
    entry.start();
    return Application::exec();
}
