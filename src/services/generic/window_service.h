#pragma once

class QWidget;

// Sets up the main window: 750×600, at least 320×400, centred on its screen, shown and focused.
class WindowService final
{
public:
    explicit WindowService(QWidget& mainWindow);
    void init();

private:
    QWidget& window_;
};
