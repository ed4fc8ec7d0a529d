// The calibration session form's layout in both directions: status beside
// the session date shown as the cards show it, the fields level and in reading order, nothing
// scrolling sideways.
#include "app/features/hr/pages/calibration_session_dialog.h"
#include "tests/features/hr/talent/talent_fixture.h"
#include "tests/support/screenshot.h"

#include <QDateEdit>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class PerformanceDialogs : public test::TalentFixture {};

TEST_F(PerformanceDialogs, TheSessionFormSetsStatusBesideTheDate)
{
    addCycle("c1", "Spring Round", daysFromNow(-10));
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        CalibrationSessionDialog dialog(context(), std::nullopt);
        dialog.setLayoutDirection(direction);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const auto at = [&dialog](const QWidget* w) { return w->mapTo(&dialog, QPoint(0, 0)); };
        const auto* status = dialog.findChild<QWidget*>(QStringLiteral("sessionStatus"));
        const auto* date = dialog.findChild<QDateEdit*>(QStringLiteral("sessionDate"));
        const auto* name = dialog.findChild<QWidget*>(QStringLiteral("sessionName"));
        ASSERT_TRUE(status && date && name);
        EXPECT_EQ(at(status).y(), at(date).y()) << "side by side";
        EXPECT_EQ(at(status).x() < at(date).x(), direction == Qt::LeftToRight) << "status first in reading order";
        EXPECT_GT(at(status).y(), at(name).y());
        EXPECT_GT(date->width(), 150) << "the date reads whole";
        // Seven days after the opening moment, as the session cards show dates.
        EXPECT_EQ(date->text(), QLocale(QLocale::English).toString(daysFromNow(7).toQDateTime().date(), "MMM d, yyyy"));
        for (const auto* area : dialog.findChildren<QScrollArea*>())
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        test::grabToPng(&dialog, direction == Qt::LeftToRight ? QStringLiteral("hr_calibration_dialog_pairs")
                                                              : QStringLiteral("hr_calibration_dialog_pairs_rtl"));
    }
}

}  // namespace
