#pragma once

#include <QMainWindow>

// The one main window of the app; the app library fills it and sets its geometry.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};
