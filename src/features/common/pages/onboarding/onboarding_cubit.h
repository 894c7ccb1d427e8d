#pragma once

#include "features/common/pages/onboarding/onboarding_state.h"
#include "features/common/ui/generic/utils/cubit.h"

class AppNavigator;
class LocalStore;

// The state holder of the onboarding screen: follows the carousel's page and, on "Get started"
// or "Skip", marks onboarding as shown (without waiting for the write) and moves to the main
// page. UI thread; owned by its route.
class OnboardingCubit final : public Cubit<OnboardingState>
{
public:
    struct Services {
        AppNavigator& navigator;
        LocalStore& localStore;
    };

    explicit OnboardingCubit(Services services, QObject* parent = nullptr);

    void pageChanged(int index);
    void startRequested();
    void skipRequested();

private:
    AppNavigator& navigator_;
    LocalStore& localStore_;
};
