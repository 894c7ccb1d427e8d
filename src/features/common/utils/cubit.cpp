/*
 * Marks the holder closed; safeEmit then drops every later state.
 */
#include "features/common/utils/cubit.h"

void CubitBase::close()
{
    closed_ = true;
}
