/*
 * Sizes, centres and shows the main window once at start-up.
 */
#include "services/generic/window_service.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

WindowService::WindowService(QWidget& mainWindow) : window_(mainWindow) {}

void WindowService::init()
{
    window_.setMinimumSize(320, 400);
    window_.resize(750, 600);
    if (const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window_.size());
        // The window is centred in the screen's available area. For 1920×1040 at the origin, the
        // 750×600 frame lands at (585, 220).
        frame.moveCenter(screen->availableGeometry().center());
        window_.move(frame.topLeft());
    }
    window_.show();
    window_.raise();
    window_.activateWindow();
}
