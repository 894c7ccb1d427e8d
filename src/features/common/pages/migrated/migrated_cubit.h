#pragma once

#include "features/common/pages/migrated/migrated_state.h"
#include "features/common/ui/generic/utils/cubit.h"

class AppNavigator;

// The state holder of the migration notice, which tells users of the earlier app that the app
// has changed and leads to onboarding. UI thread; owned by its route.
class MigratedCubit final : public Cubit<MigratedState>
{
public:
    struct Services {
        AppNavigator& navigator;
    };

    explicit MigratedCubit(Services services, QObject* parent = nullptr)
        : Cubit(MigratedState{}, parent), navigator_(services.navigator)
    {
    }

    void nextRequested();

private:
    AppNavigator& navigator_;
};
