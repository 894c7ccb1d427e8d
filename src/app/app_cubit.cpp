/*
 * Answers each scale update with a light theme at a fixed factor of 1.0.
 */
#include "app/app_cubit.h"

void AppCubit::scaleFactorUpdated()
{
    safeEmit(AppState{AppTheme{ThemeMode::light, 1.0}});
}
