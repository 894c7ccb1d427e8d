/*
 * Sets the closed flag; a second call leaves it set.
 */
#include "features/common/ui/generic/utils/cubit.h"

void CubitBase::close() { closed_ = true; }
