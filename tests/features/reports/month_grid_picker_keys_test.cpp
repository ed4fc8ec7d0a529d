// The reports' date picker: a day reached with the arrow keys is the one
// chosen, Enter on it answers with it, and the shown month's cell stands out
// in both themes.
#include "app/features/reports/widgets/month_grid_date_picker.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvo {
namespace {

// Each case opens a picker on its own day, types the case's keys into the focused day grid and
// reads the result twice, from the picker's selection and from the calendar, so a grid that turns
// without moving the choice fails. Enter must then deliver the same day to the callback.
TEST(MonthGridPickerKeysTest, TheDayReachedByArrowsIsChosenAndEnterTakesIt)
{
    // Over a month's end the day reached stays the day reached, not the
    // first of the month the grid turned to.
    const struct {
        const char* what;
        QDate from;
        // Pressed in order, Left and Right moving a day, Up and Down a week: 30 December plus two
        // Rights is 1 January 2027, and 31 January plus one Down is 7 February.
        std::vector<Qt::Key> keys;
        QDate reached;
    } cases[] = {
        {"over the year's end to the 1st", QDate(2026, 12, 30), {Qt::Key_Right, Qt::Key_Right}, QDate(2027, 1, 1)},
        {"a week up into the month before", QDate(2027, 1, 3), {Qt::Key_Up}, QDate(2026, 12, 27)},
        {"a week down into the month after", QDate(2027, 1, 31), {Qt::Key_Down}, QDate(2027, 2, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for every case, so an answer left from the case before cannot satisfy the wait
        // below.
        std::optional<QDateTime> chosen;
        // Held by a QPointer because the picker is expected to be deleted once it has answered; a
        // raw pointer would dangle, this one turns null.
        QPointer<MonthGridDatePicker> picker = MonthGridDatePicker::pick(nullptr, QDateTime(c.from, QTime(23, 30)),
                                                                         [&](QDateTime at) { chosen = at; });
        ASSERT_TRUE(QTest::qWaitForWindowActive(picker.data()));
        auto* calendar = picker->findChild<QCalendarWidget*>();
        ASSERT_NE(calendar, nullptr);
        // QCalendarWidget passes its focus on to the view inside it, so the keys must go to the
        // widget that really has the focus, not to the calendar.
        calendar->setFocus(Qt::TabFocusReason);
        QWidget* days = QApplication::focusWidget();
        ASSERT_NE(days, nullptr);
        for (const Qt::Key key : c.keys) QTest::keyClick(days, key);
        EXPECT_EQ(picker->selection().selected().date(), c.reached) << "the arrows moved no choice";
        EXPECT_EQ(calendar->selectedDate(), c.reached) << "the grid shows another day";
        QTest::keyClick(days, Qt::Key_Return);
        // Fatal, since the next line reads the optional, which must not be dereferenced while
        // empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.has_value(); })) << "Enter on a day did not answer";
        EXPECT_EQ(chosen->date(), c.reached);
        EXPECT_TRUE(QTest::qWaitFor([&] { return picker.isNull(); }));
    }
}

TEST(MonthGridPickerKeysTest, TheShownMonthsCellStandsOutFromTheOthers)
{
    const test::KeptTheme kept;
    for (const auto& look : test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        // Opened on 14 March, so month3 is the cell that should stand out and the other months are
        // plain.
        MonthGridDatePicker picker(QDateTime(QDate(2025, 3, 14), QTime(9, 0)), nullptr);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        const QImage drawn = picker.grab().toImage();
        // Samples a cell 6 logical pixels from its left edge, halfway down. The image is in device
        // pixels, hence the multiplication: at a ratio of 2 the point (50, 40) is read at (100,
        // 80).
        const auto fill = [&](int month) {
            auto* cell = picker.findChild<QPushButton*>(QStringLiteral("month%1").arg(month));
            return drawn.pixelColor(cell->mapTo(&picker, QPoint(6, cell->height() / 2)) * drawn.devicePixelRatio());
        };
        EXPECT_NE(fill(3).name().toStdString(), fill(1).name().toStdString()) << "March is not highlighted";
        // Two months that are not shown must look alike; otherwise the check above would also pass
        // if every cell had a colour of its own.
        EXPECT_EQ(fill(1).name().toStdString(), fill(12).name().toStdString());
        picker.changeMonth(7);
        // The first image is a snapshot and does not follow the change of month, so the picker is
        // grabbed again.
        const QImage again = picker.grab().toImage();
        auto* july = picker.findChild<QPushButton*>(QStringLiteral("month7"));
        auto* march = picker.findChild<QPushButton*>(QStringLiteral("month3"));
        const auto at = [&](QPushButton* cell) {
            return again.pixelColor(cell->mapTo(&picker, QPoint(6, cell->height() / 2)) * again.devicePixelRatio());
        };
        EXPECT_NE(at(july).name().toStdString(), at(march).name().toStdString()) << "the highlight did not follow";
    }
}

}  // namespace
}  // namespace orvo
