/*
 * Moves to onboarding once the user acknowledges the migration notice.
 */
#include "features/common/pages/migrated/migrated_cubit.h"

#include "app/app_navigator.h"

void MigratedCubit::nextRequested()
{
    navigator_.moveToOnboarding();
}
