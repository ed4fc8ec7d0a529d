// Required dependencies: no default, and nothing empty gets in.
#include "app/utils/required.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace orvo {
namespace {

// Default construction and a literal nullptr would both mean an empty callback, and the types
// alone show it, so they are refused at compile time. An empty std::function has the right type
// and is caught at run time, by the throw tested below.
static_assert(!std::is_default_constructible_v<Required<void()>>);
static_assert(!std::is_constructible_v<Required<void()>, std::nullptr_t>);
static_assert(!std::is_constructible_v<Required<void(int)>, std::function<void()>>, "another signature");
static_assert(!std::is_default_constructible_v<RequiredShared<int>>);
static_assert(!std::is_constructible_v<RequiredShared<int>, std::nullptr_t>);

struct NeedsBoth {
    int setting = 1;
    // Without a default initializer this field and the next must be given, while setting may be
    // left out.
    Required<int(int)> twice;
    RequiredShared<int> shared;
};
// Leaving a required field out of a struct does not compile.
static_assert(!std::is_default_constructible_v<NeedsBoth>);

TEST(RequiredTest, ACallbackIsCalledAndAnEmptyOneIsRefusedWhereItIsHandedIn)
{
    const Required<int(int)> twice = [](int n) { return 2 * n; };
    EXPECT_EQ(twice(21), 42);
    const Required<int(int)> copy = twice;
    EXPECT_EQ(copy.function()(4), 8);
    EXPECT_THROW(Required<int(int)>(std::function<int(int)>()), std::invalid_argument);
}

TEST(RequiredTest, ASharedObjectIsReachedAndANullOneIsRefused)
{
    const NeedsBoth given{.twice = [](int n) { return 2 * n; }, .shared = std::make_shared<int>(7)};
    EXPECT_EQ(*given.shared, 7);
    // A count of one means shared() hands out no extra owner; a copy returned by value would make
    // it 2.
    EXPECT_EQ(given.shared.shared().use_count(), 1);
    EXPECT_THROW(RequiredShared<int>(std::shared_ptr<int>()), std::invalid_argument);
}

}  // namespace
}  // namespace orvo
