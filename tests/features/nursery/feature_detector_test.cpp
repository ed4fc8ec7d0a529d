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
    const FeatureDetector::FeatureOn on = [](const QString& id) { return manager().isFeatureEnabled(id); };
    EXPECT_FALSE(FeatureDetector::isNurseryInstalled(on));
    EXPECT_FALSE(FeatureDetector::isRecurringInstalled(on));

    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("nursery"), std::nullopt)));
    EXPECT_TRUE(FeatureDetector::isNurseryInstalled(on));
    EXPECT_FALSE(FeatureDetector::isRecurringInstalled(on));
    ASSERT_TRUE(await(manager().enableFeature(QStringLiteral("recurring_subscriptions"), std::nullopt)));
    EXPECT_TRUE(FeatureDetector::isRecurringInstalled(on));

    ASSERT_TRUE(manager().disableFeature(QStringLiteral("nursery")));
    EXPECT_FALSE(FeatureDetector::isNurseryInstalled(on));
    manager().resetForTesting();
    EXPECT_FALSE(FeatureDetector::isRecurringInstalled(on));
}

}  // namespace
}  // namespace orvo::test
