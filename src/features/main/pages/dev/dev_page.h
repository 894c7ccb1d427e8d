#pragma once

#include <QPointer>
#include <QWidget>

class DevCubit;
class GenericPlainCheckbox;
class GenericPlainElevatedButton;
class QLabel;
struct DevState;

// The developer tools: the log-file switch with the log download, the erase-after-download switch
// and the loading of a firmware package. UI thread; owned by the "Dev" route.
class DevPage final : public QWidget
{
    Q_OBJECT
public:
    // `back` closes the screen.
    DevPage(DevCubit* cubit, std::function<void()> back, QWidget* parent = nullptr);

private:
    void render(const DevState& state);

    QPointer<DevCubit> cubit_;
    GenericPlainCheckbox* trackLogs_;
    GenericPlainElevatedButton* download_;
    QLabel* hint_;
    GenericPlainCheckbox* erase_;
};
