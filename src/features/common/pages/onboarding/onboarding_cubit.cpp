#include "features/common/pages/onboarding/onboarding_cubit.h"

#include "app/app_navigator.h"
#include "features/main/data/local/local_store.h"
#include "services/generic/crash/spawn.h"

namespace
{
// Started without waiting: the move to the main page never depends on the write, and its error
// goes to the crash hooks.
QCoro::Task<> markOnboardingShown(LocalStore& localStore)
{
    localStore.saveShownOnboarding();
    co_return;
}
} // namespace

OnboardingCubit::OnboardingCubit(Services services, QObject* parent)
    : Cubit(OnboardingState::initial(), parent), navigator_(services.navigator), localStore_(services.localStore)
{
}

void OnboardingCubit::pageChanged(int index)
{
    safeEmit(OnboardingState{index});
}

void OnboardingCubit::startRequested()
{
    spawn(markOnboardingShown(localStore_));
    navigator_.moveToMain();
}

void OnboardingCubit::skipRequested()
{
    startRequested();
}
