// Result: exactly one of Ok and Err, and `when` answers what the called
// callback answers.
#include "app/domain/result.h"

#include <gtest/gtest.h>

using namespace orvo;

TEST(ResultTest, WhenCallsTheMatchingCallback)
{
    // Ok and Err both convert implicitly to Result, so a function returning Result can simply
    // return either one.
    const Result<int> ok = Ok<int>{7};
    // The inner braces build the failure from its message; the outer ones build the Err around it.
    const Result<int> err = Err<int>{{QStringLiteral("Load settings failed")}};
    // Both callbacks return QString, so when has one answer type whichever side is held.
    auto describe = [](const Result<int>& r) {
        return r.when([](int v) { return QString::number(v); },
                      [](const UnknownFailure& f) { return QStringLiteral("failed: ") + f.message; });
    };
    EXPECT_EQ(describe(ok), QStringLiteral("7"));
    EXPECT_EQ(describe(err), QStringLiteral("failed: Load settings failed"));
    EXPECT_TRUE(ok.isOk());
    EXPECT_EQ(ok.value(), 7);
    EXPECT_TRUE(err.isErr());
}

TEST(ResultTest, ResultWithoutValue)
{
    const Result<void> ok = Ok<void>{};
    const Result<void> err = Err<void>{{QStringLiteral("Save settings failed")}};
    // Without a value, the success callback takes no argument.
    EXPECT_TRUE(ok.when([] { return true; }, [](const UnknownFailure&) { return false; }));
    EXPECT_EQ(err.failure().message, QStringLiteral("Save settings failed"));
}
