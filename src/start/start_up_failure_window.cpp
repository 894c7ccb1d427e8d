#include "start/start_up_failure_window.h"

#include "services/generic/crash/error_hooks.h"
#include "start/start_up_failure.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

void StartUpFailureWindow::show(std::exception_ptr error, QWidget& appWindow)
{
    const StartUpFailure failure = StartUpFailure::from(error);
    std::fprintf(stderr, "Start-up failed: %s\n", failure.details.toUtf8().constData());
    // A user who started the app from the desktop menu sees no terminal: the window is all they
    // get. The app behind it goes away, and closing the message ends the process.
    QApplication::setQuitOnLastWindowClosed(false);
    appWindow.hide();
    auto* window = new QMessageBox(QMessageBox::Critical, failure.title, failure.message, QMessageBox::Close);
    window->setObjectName(QString::fromLatin1(name));
    window->setDetailedText(failure.details);
    window->setDefaultButton(QMessageBox::Close);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QMessageBox::finished, window, [error] {
        ErrorHooks::handleAppError(error);
        // The crash rules may spare an error; a process without its UI must end all the same.
        QCoreApplication::exit(1);
    });
    window->show();
}
