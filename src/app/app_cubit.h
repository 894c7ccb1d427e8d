#pragma once

#include "app/app_state.h"
#include "features/common/utils/cubit.h"

// The app-wide state holder, provided above every screen. UI thread; owned by the registry.
class AppCubit final : public Cubit<AppState>
{
public:
    explicit AppCubit(QObject* parent = nullptr) : Cubit(AppState::initial(), parent) {}

    // Called on every build of the root; the factor is fixed at 1.0 here, so only a changed
    // state would be emitted.
    void scaleFactorUpdated();
};
