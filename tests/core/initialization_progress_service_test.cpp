/*
 * Checks the progress record's arithmetic and text form, and that the shared service emits its
 * signal only for steps within range. A signal spy collects what updateProgress() and reset()
 * publish.
 */
#include "app/core/initialization_progress_service.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace {

using orvo::InitializationProgress;
using orvo::InitializationProgressService;

TEST(InitializationProgress, PercentagesOfTheSteps)
{
    // The percentage is step / 11 * 100, rounded here for display: 6 gives 54.5 and shows 55, 9.6
    // gives 87.3 and shows 87.
    const std::pair<double, QString> cases[] = {
        {1, QStringLiteral("9")},   {6, QStringLiteral("55")},  {9.2, QStringLiteral("84")},
        {9.6, QStringLiteral("87")}, {10, QStringLiteral("91")}, {11, QStringLiteral("100")},
    };
    for (const auto& [step, expected] : cases) {
        const InitializationProgress record{step, 11, {}};
        EXPECT_EQ(QString::number(record.percentage(), 'f', 0), expected) << step;
    }
}

TEST(InitializationProgress, TextForm)
{
    const InitializationProgress record{9.4, 11, QStringLiteral("Validating session...")};
    EXPECT_EQ(record.toString(), QStringLiteral("InitializationProgress(9.4/11 - 85% - Validating session...)"));
}

TEST(InitializationProgressService, PublishesOnlyStepsWithinRange)
{
    auto& service = InitializationProgressService::instance();
    QSignalSpy spy(&service, &InitializationProgressService::progress);
    // The last step itself is within range. NaN needs its own case because every ordering
    // comparison with it is false, so a plain "below or above" test would let it through.
    service.updateProgress(QStringLiteral("done"), 11);
    service.updateProgress(QStringLiteral("too far"), 11.5);
    service.updateProgress(QStringLiteral("before"), -1);
    service.updateProgress(QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN());
    service.reset();
    // Two signals: the accepted step and the reset, which publishes step 0.
    ASSERT_EQ(spy.count(), 2);
    const auto done = spy.at(0).at(0).value<InitializationProgress>();
    EXPECT_EQ(done.percentage(), 100.0);
    const auto reset = spy.at(1).at(0).value<InitializationProgress>();
    EXPECT_EQ(reset.currentStep, 0.0);
    EXPECT_EQ(reset.message, QStringLiteral("Starting initialization..."));
}

}  // namespace
