/*
 * Filters the main window's close events and holds one back while a firmware update runs, until
 * the user confirms through the question.
 */
#include "start/main_window_close_guard.h"

#include <QCloseEvent>

const QString MainWindowCloseGuard::firmwareUpdateQuestion =
    QStringLiteral("A sensor's firmware is being updated. Quitting now may leave the sensor in update mode. "
                   "Quit anyway?");

MainWindowCloseGuard::MainWindowCloseGuard(QWidget& window, std::function<bool()> isUpdatingFirmware, Ask ask)
    : QObject(&window), window_(&window), isUpdatingFirmware_(std::move(isUpdatingFirmware)), ask_(std::move(ask))
{
    window.installEventFilter(this);
}

bool MainWindowCloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::Close || confirmed_ || !isUpdatingFirmware_())
        return false;
    event->ignore();
    // When Ask cannot return a question, question_ stays null and every close asks again.
    if (question_ && question_->isVisible())
        return true; // still waiting for the answer
    QPointer<MainWindowCloseGuard> self(this);
    question_ = ask_(firmwareUpdateQuestion, [self] {
        if (!self || !self->window_)
            return;
        // Set before close, so the close this triggers passes the filter; it then stays set for
        // the guard's life.
        self->confirmed_ = true;
        self->window_->close();
    });
    return true;
}
