#pragma once

#include <QPointer>
#include <QWidget>

class GenericPlainElevatedButton;
class MigratedCubit;

// The migration notice: "The Tavrick Sync App has changed!" with a short explanation and "Got it",
// which leads to onboarding. UI thread; owned by the navigator.
class MigratedPage final : public QWidget
{
    Q_OBJECT
public:
    explicit MigratedPage(MigratedCubit& cubit, QWidget* parent = nullptr);
    GenericPlainElevatedButton* button() const { return button_; }

private:
    QPointer<MigratedCubit> cubit_;
    GenericPlainElevatedButton* button_;
};
