/*
 * Builds the inactivity question with two actions: No only closes, and Yes runs the given
 * callback.
 */
#include "features/main/pages/sensors/autorun_inactivity_dialog.h"

#include "app/app_texts.h"

AutorunInactivityDialog::AutorunInactivityDialog(std::function<void()> turnEraseBackOn, QWidget* parent)
    : NoticeDialog(std::nullopt, AppTexts::autoRunDisabled(), parent)
{
    addAction(AppTexts::genericNo(), nullptr);
    addAction(AppTexts::genericYes(), std::move(turnEraseBackOn));
}
