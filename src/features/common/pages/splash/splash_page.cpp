/*
 * Shows the splash cubit's refresh state in a refresh container inside a plain scaffold. It
 * redraws on every state change, and the container's retry spawns the cubit's route decision.
 */
#include "features/common/pages/splash/splash_page.h"

#include "app/app_colors.h"
#include "features/common/pages/splash/splash_cubit.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_scaffold.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <QVBoxLayout>

SplashPage::SplashPage(SplashCubit& cubit, QWidget* parent)
    : QWidget(parent), cubit_(&cubit), container_(RefreshContainer::create(nullptr, [this] {
          if (cubit_)
              spawn(cubit_->refreshRequested());
      }))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PlainScaffold(nullptr, container_, QColor::fromRgba(AppColors::pageBackground), this));
    // The cubit's later states come through this connection; the render below shows the initial
    // one.
    connect(&cubit, &CubitBase::stateChanged, this, &SplashPage::render);
    render();
}

void SplashPage::render()
{
    // The `QPointer` is null once the cubit is destroyed, and then the page stops updating.
    if (!cubit_)
        return;
    Logger("SplashPage").info(QStringLiteral("rebuild state=") + cubit_->state().toString());
    container_->render(cubit_->state().refreshState);
}
