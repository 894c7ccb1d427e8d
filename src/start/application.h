#pragma once

#include <QApplication>

// The Qt application object of the app: names the app for its directories, registers the kit with
// Qt's accessibility and hands exceptions that leave an event handler to the crash hooks instead of
// letting them unwind through Qt.
class Application final : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    static void setIdentity();
};
