/*
 * Checks how the service locator creates, returns, forgets and delegates instances by type. The
 * locator is shared by the process, so the fixture clears it before and after each test. Two small
 * types serve as services: one counts its constructions, the other depends on the first.
 */
#include "app/core/service_locator.h"

#include <gtest/gtest.h>

namespace {

using orvo::ServiceLocator;

struct Repository {
    // Static, so it counts over all instances and must be set back to zero in SetUp.
    static inline int made = 0;
    Repository() { ++made; }
};

struct UseCase {
    explicit UseCase(Repository& repository) : repository(&repository) {}
    Repository* repository;
};

class ServiceLocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        locator.resetForTesting();
        Repository::made = 0;
    }
    void TearDown() override { locator.resetForTesting(); }
    ServiceLocator& locator = orvo::sl();
};

TEST_F(ServiceLocatorTest, LazySingletonIsMadeOnFirstResolutionOnly)
{
    locator.registerLazySingleton<Repository>([] { return std::make_shared<Repository>(); });
    // Registering alone must not run the factory.
    EXPECT_EQ(Repository::made, 0);
    Repository& first = locator.get<Repository>();
    Repository& second = locator.get<Repository>();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Repository::made, 1);
}

TEST_F(ServiceLocatorTest, UnregisteredTypeThrowsAndUnregisterForgetsTheInstance)
{
    EXPECT_THROW((void)locator.get<Repository>(), orvo::ServiceNotRegistered);
    locator.registerLazySingleton<Repository>([] { return std::make_shared<Repository>(); });
    (void)locator.get<Repository>();
    locator.unregister<Repository>();
    EXPECT_FALSE(locator.isRegistered<Repository>());
    // Unregistering drops the factory together with the instance, so the type has to be registered
    // again, and the count of 2 shows that a new object was then made.
    EXPECT_THROW((void)locator.get<Repository>(), orvo::ServiceNotRegistered);
    locator.registerLazySingleton<Repository>([] { return std::make_shared<Repository>(); });
    (void)locator.get<Repository>();
    EXPECT_EQ(Repository::made, 2);
}

TEST_F(ServiceLocatorTest, FactoryMayResolveAnotherType)
{
    locator.registerLazySingleton<Repository>([] { return std::make_shared<Repository>(); });
    // The factory calls get() while another get() is still running, so the locator must allow a
    // nested resolution.
    locator.registerLazySingleton<UseCase>([this] { return std::make_shared<UseCase>(locator.get<Repository>()); });
    EXPECT_EQ(locator.get<UseCase>().repository, &locator.get<Repository>());
}

TEST_F(ServiceLocatorTest, DelegateAnswersTheCurrentInstanceEveryTime)
{
    Repository a, b;
    Repository* current = &a;
    // The lambda captures the pointer by reference, so changing `current` changes the answer. A
    // locator that cached the first result would still return a.
    locator.registerDelegate<Repository>([&current]() -> Repository& { return *current; });
    EXPECT_EQ(&locator.get<Repository>(), &a);
    current = &b;
    EXPECT_EQ(&locator.get<Repository>(), &b);
}

TEST_F(ServiceLocatorTest, InstanceRefIsNotDeletedByTheLocator)
{
    auto owned = std::make_unique<Repository>();
    // Only the address is handed over; `owned` stays the owner and must outlive its registration.
    locator.registerInstanceRef(owned.get());
    EXPECT_EQ(&locator.get<Repository>(), owned.get());
    locator.resetForTesting();
    owned.reset();  // would double-free if the locator had taken it
}

}  // namespace
