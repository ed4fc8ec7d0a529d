#include "app/core/initialization_progress_service.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/widgets/initialization_progress_indicator.h"
#include "tests/support/screenshot.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::InitializationProgressIndicator;
using orvo::InitializationProgressService;

TEST(InitializationProgressIndicator, StartsFromItsOwnRecordAndFollowsLaterSteps)
{
    auto& progress = InitializationProgressService::instance();
    progress.updateProgress(QStringLiteral("Logger initialized"), 1);  // before the view: never seen
    InitializationProgressIndicator view;
    view.resize(1024, 700);
    view.show();
    EXPECT_EQ(view.progress().message, QStringLiteral("Starting..."));
    EXPECT_EQ(view.percentageText(), QStringLiteral("0%"));
    EXPECT_EQ(view.chipText(), QStringLiteral("Connected"));

    progress.updateProgress(QStringLiteral("Validating session..."), 9.4);
    EXPECT_EQ(view.percentageText(), QStringLiteral("85%"));
    progress.updateProgress(QStringLiteral("Database verified"), 6);
    EXPECT_EQ(view.percentageText(), QStringLiteral("55%")) << "concurrent steps may move the bar back";
    orvo::test::grabToPng(&view, QStringLiteral("progress_indicator"));
}

TEST(InitializationProgressIndicator, DotsCycleAndTheChipFollowsReachability)
{
    orvo::ConnectivityService::instance().resetForTesting();  // not connected
    InitializationProgressIndicator view;
    view.show();
    QTRY_COMPARE_WITH_TIMEOUT(view.dots(), 1, 3000);
    EXPECT_EQ(view.headline(), QStringLiteral("Checking authentication."));
    QTRY_COMPARE_WITH_TIMEOUT(view.chipText(), QStringLiteral("Offline"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(view.dots(), 0, 5000);
    EXPECT_EQ(view.headline(), QStringLiteral("Checking authentication"));
}

}  // namespace
