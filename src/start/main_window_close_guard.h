#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// Stands between the user and closing the main window (which ends the process): while a firmware
// update runs it asks first, because quitting then may leave the sensor in update mode; otherwise
// the window closes at once. While the question is open, closing again asks nothing more. UI
// thread; a child of the window it guards.
class MainWindowCloseGuard final : public QObject
{
    Q_OBJECT
public:
    // Shows `message` with "No" and "Yes"; "Yes" runs the action. Returns the question, which
    // is hidden or gone once answered (null when that cannot be told).
    using Ask = std::function<QWidget*(const QString& message, std::function<void()> yesAction)>;

    MainWindowCloseGuard(QWidget& window, std::function<bool()> isUpdatingFirmware, Ask ask);

    static const QString firmwareUpdateQuestion;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    std::function<bool()> isUpdatingFirmware_;
    Ask ask_;
    QPointer<QWidget> question_;
    bool confirmed_ = false;
};
