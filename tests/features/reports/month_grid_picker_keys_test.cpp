// The reports' date picker by keyboard alone: a day reached with the arrow
// keys is the one chosen, and Enter on it answers with it.
#include "app/features/reports/widgets/month_grid_date_picker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(MonthGridPickerKeysTest, TheDayReachedByArrowsIsChosenAndEnterTakesIt)
{
    std::optional<QDateTime> chosen;
    QPointer<MonthGridDatePicker> picker = MonthGridDatePicker::pick(
        nullptr, QDateTime(QDate(2026, 12, 30), QTime(23, 30)), [&](QDateTime at) { chosen = at; });
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker.data()));
    auto* calendar = picker->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    calendar->setFocus(Qt::TabFocusReason);
    QWidget* days = QApplication::focusWidget();
    ASSERT_NE(days, nullptr);
    // Over the year's end: 31 December, then 1 January of the next year.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Right);
    EXPECT_EQ(picker->selection().selected().date(), QDate(2027, 1, 1)) << "the arrows moved no choice";
    QTest::keyClick(days, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.has_value(); })) << "Enter on a day did not answer";
    EXPECT_EQ(chosen->date(), QDate(2027, 1, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker.isNull(); }));
}

}  // namespace
}  // namespace orvo
