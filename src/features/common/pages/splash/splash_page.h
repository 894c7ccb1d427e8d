#pragma once

#include <QPointer>
#include <QWidget>

class GenericRefreshContainer;
class SplashCubit;

// The start-up screen: a progress indicator while the start-up sequence runs; after a failed
// step, the error with a retry of the route decision. UI thread; owned by the navigator.
class SplashPage final : public QWidget
{
    Q_OBJECT
public:
    explicit SplashPage(SplashCubit& cubit, QWidget* parent = nullptr);
    GenericRefreshContainer* refreshContainer() const { return container_; }

private:
    void render();
    QPointer<SplashCubit> cubit_;
    GenericRefreshContainer* container_;
};
