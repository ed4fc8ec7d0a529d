// The module questions the attendance screens ask, over a signed-in user's
// real file: off on a new file, following the switches, off once the
// registry is empty.
#include "app/features/nursery/services/feature_detector.h"
#include "tests/features/core/feature_test_fixture.h"

namespace orvo::test {
namespace {

using FeatureDetectorTest = FeatureTest;

TEST_F(FeatureDetectorTest, FollowsTheModuleSwitches)
{
    EXPECT_FALSE(FeatureDetector::isNurseryInstalled());
    EXPECT_FALSE(FeatureDetector::isRecurringInstalled());

    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("nursery"), std::nullopt)));
    EXPECT_TRUE(FeatureDetector::isNurseryInstalled());
    EXPECT_FALSE(FeatureDetector::isRecurringInstalled());
    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("recurring_subscriptions"), std::nullopt)));
    EXPECT_TRUE(FeatureDetector::isRecurringInstalled());

    ASSERT_TRUE(manager().disableFeature(QStringLiteral("nursery")));
    EXPECT_FALSE(FeatureDetector::isNurseryInstalled());
    manager().resetForTesting();
    EXPECT_FALSE(FeatureDetector::isRecurringInstalled());
}

}  // namespace
}  // namespace orvo::test
