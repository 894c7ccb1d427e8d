/*
 * Checks that a cubit emits only on a real change of state and stops emitting once closed.
 */
#include "features/common/utils/cubit.h"

#include <gtest/gtest.h>

namespace
{

class CounterCubit final : public Cubit<int>
{
public:
    CounterCubit() : Cubit<int>(0) {}
    void set(int value) { safeEmit(value); }
};

} // namespace

TEST(Cubit, EmitsOnlyChangesAndNothingAfterClose)
{
    CounterCubit cubit;
    QList<int> seen;
    QObject::connect(&cubit, &CubitBase::stateChanged, &cubit, [&] { seen << cubit.state(); });

    cubit.set(1);
    cubit.set(1);
    cubit.set(2);
    cubit.close();
    cubit.set(3);

    // The second set(1) changes nothing and emits nothing. The set(3) after close neither emits
    // nor changes the state.
    EXPECT_EQ(seen, (QList<int>{1, 2}));
    EXPECT_EQ(cubit.state(), 2);
    EXPECT_TRUE(cubit.isClosed());
}
