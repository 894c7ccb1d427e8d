/*
 * Checks ServiceRegistry with two types, First and Second, that push their number into a shared
 * log when destroyed, so destruction order can be seen. The tests cover lookup of the single
 * instance by type, names in registration order, refusal of a duplicate or unknown type, and
 * destruction in reverse order of registration.
 */
#include "start/service_registry.h"

#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace
{

struct First {
    // Holds the log by reference, so the log must outlive the registry.
    explicit First(std::vector<int>& log) : log_(log) {}
    ~First() { log_.push_back(1); }
    std::vector<int>& log_;
};
struct Second {
    explicit Second(std::vector<int>& log) : log_(log) {}
    ~Second() { log_.push_back(2); }
    std::vector<int>& log_;
};

} // namespace

TEST(ServiceRegistry, LooksUpTheOneInstanceByTypeAndKeepsRegistrationOrder)
{
    FakeClock clock;
    ServiceRegistry registry(clock);
    std::vector<int> log;
    auto& second = registry.add(std::make_unique<Second>(log));
    auto& first = registry.add(std::make_unique<First>(log));

    EXPECT_EQ(&registry.get<First>(), &first);
    EXPECT_EQ(&registry.get<Second>(), &second);
    // Names are the type names, listed in the order of add, not in lookup order.
    EXPECT_EQ(registry.registeredNames(),
              (QStringList{"(anonymous namespace)::Second", "(anonymous namespace)::First"}));
    EXPECT_EQ(&registry.clock(), &clock);
}

TEST(ServiceRegistry, RefusesASecondInstanceAndAnUnknownType)
{
    std::vector<int> log; // outlives the registry, whose entries write to it when destroyed
    FakeClock clock;
    ServiceRegistry registry(clock);
    registry.add(std::make_unique<First>(log));

    EXPECT_THROW(registry.add(std::make_unique<First>(log)), std::logic_error);
    EXPECT_THROW(registry.get<Second>(), std::logic_error);
    EXPECT_FALSE(registry.contains<Second>());
}

TEST(ServiceRegistry, DestroysEntriesInReverseOrder)
{
    std::vector<int> log;
    {
        FakeClock clock;
        ServiceRegistry registry(clock);
        registry.add(std::make_unique<First>(log));
        registry.add(std::make_unique<Second>(log));
    }
    // Added First then Second, so Second is destroyed first.
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
}
