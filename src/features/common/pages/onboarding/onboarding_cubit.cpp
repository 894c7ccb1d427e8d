#include "features/common/pages/onboarding/onboarding_cubit.h"

#include "app/app_navigator.h"
#include "features/main/data/local/local_store.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <stdexcept>

namespace
{
// Started without waiting: the move to the main page never depends on the write. A store that
// cannot keep the mark only means onboarding shows again after the next sign-in.
QCoro::Task<> markOnboardingShown(LocalStore& localStore)
{
    try {
        localStore.saveShownOnboarding();
    } catch (const std::runtime_error& error) {
        Logger(QStringLiteral("OnboardingCubit"))
            .warning(QStringLiteral("Failed to note that onboarding was shown: ") +
                     QString::fromStdString(error.what()));
    }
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
