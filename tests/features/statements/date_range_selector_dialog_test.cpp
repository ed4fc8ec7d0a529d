// The date range dialog: taps, typed dates, the year, the buttons and what
// reaches the statement page; the month grid.
#include "tests/features/statements/statement_page_fixture.h"

#include "app/features/statements/pages/date_range_selector_dialog.h"
#include "app/features/statements/pages/month_calendar.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace orvo {
namespace {

// Either end may be missing on its own, as when only the end has been picked. The defaulted
// comparison lets whole lists of reports be compared at once.
struct Range {
    std::optional<QDate> start;
    std::optional<QDate> end;
    bool operator==(const Range&) const = default;
};

// Most dates here fall in March 2026, so a bare d(5) is 5 March 2026 and d(30, 4) is 30 April.
QDate d(int day, int month = 3, int year = 2026)
{
    return QDate(year, month, day);
}

class DateRangeDialogTest : public ::testing::Test {
protected:
    // The callback writes into the fixture through the captured pointer, so a dialog must not
    // outlive its test. The tests keep each one in a local variable, which is gone before the
    // fixture is.
    std::unique_ptr<DateRangeSelectorDialog> make(std::optional<QDate> start = {}, std::optional<QDate> end = {})
    {
        return std::make_unique<DateRangeSelectorDialog>(start, end, [this](auto s, auto e) {
            reported.push_back({s, e});
        });
    }
    // One entry for each call of the callback, in order, so the tests can tell no report at all
    // from a report of an empty range.
    std::vector<Range> reported;
};

TEST_F(DateRangeDialogTest, TapsBuildTheRange)
{
    // Only a tap reads the day; the two input steps just choose which end the next tap sets, and
    // leave the day invalid.
    struct Step {
        enum Kind { tap, startInput, endInput } kind;
        QDate day;
    };
    struct Case {
        const char* name;
        Range initial;
        std::vector<Step> steps;
        Range expected;
        // The end that the next tap would set, once all steps are done. Setting the start passes
        // the turn to the end, and setting the end passes it back.
        bool selectingStart;
    };
    // Two rules show in the table. A tap for the end that falls before the start swaps the two: 9
    // then 5 gives 5 to 9. A tap for the start that falls after the end drops the end: with 1 to
    // 10 chosen, 20 gives a start of 20 and no end. In the last case the new start, 2, is still
    // before 10, so the end stays.
    const std::vector<Case> cases{
        {"first tap sets the start", {}, {{Step::tap, d(5)}}, {d(5), {}}, false},
        {"second tap sets the end", {}, {{Step::tap, d(5)}, {Step::tap, d(9)}}, {d(5), d(9)}, true},
        {"a day before the start swaps", {}, {{Step::tap, d(9)}, {Step::tap, d(5)}}, {d(5), d(9)}, true},
        {"the start twice is one day", {}, {{Step::tap, d(9)}, {Step::tap, d(9)}}, {d(9), d(9)}, true},
        {"a start after the end clears the end", {d(1), d(10)}, {{Step::tap, d(20)}}, {d(20), {}}, false},
        {"end input first sets only the end", {}, {{Step::endInput, {}}, {Step::tap, d(12)}}, {{}, d(12)}, true},
        {"then a later start clears that end", {},
         {{Step::endInput, {}}, {Step::tap, d(12)}, {Step::tap, d(15)}}, {d(15), {}}, false},
        {"the start input made active again sets the start", {d(1), d(10)},
         {{Step::endInput, {}}, {Step::startInput, {}}, {Step::tap, d(2)}}, {d(2), d(10)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = make(c.initial.start, c.initial.end);
        for (const Step& step : c.steps) {
            if (step.kind == Step::tap) dialog->selectDay(step.day);
            if (step.kind == Step::startInput) dialog->setSelectingStart(true);
            if (step.kind == Step::endInput) dialog->setSelectingStart(false);
        }
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Range{dialog->startDate(), dialog->endDate()}), c.expected);
        EXPECT_EQ(dialog->isSelectingStart(), c.selectingStart);
        // Apply needs both ends; a range open on one side cannot be applied.
        EXPECT_EQ(dialog->applyButton()->isEnabled(), c.expected.start && c.expected.end);
        EXPECT_EQ(dialog->startInput()->text(), c.expected.start ? c.expected.start->toString("dd/MM/yyyy") : QString());
        EXPECT_EQ(dialog->endInput()->text(), c.expected.end ? c.expected.end->toString("dd/MM/yyyy") : QString());
    }
    // Taps alone report nothing, however complete the range is; that takes one of the buttons.
    EXPECT_TRUE(reported.empty());
}

TEST_F(DateRangeDialogTest, ADayTappedOnTheCalendar)
{
    auto dialog = make(d(1));
    // Sized and shown before the click, because the mouse event is aimed at a point taken from the
    // calendar's own geometry.
    dialog->resize(720, 600);
    dialog->show();
    MonthCalendar* march = dialog->monthCalendar(3);
    ASSERT_NE(march, nullptr);
    // Makes the tap set the end, so the result does not depend on which input is active when a
    // dialog opens with only a start.
    dialog->setSelectingStart(false);
    QTest::mouseClick(march, Qt::LeftButton, {}, march->dayCentre(17));
    EXPECT_EQ(dialog->endDate(), d(17));
    // The box of the start input makes it the active one again.
    QTest::mouseClick(dialog->findChild<QFrame*>(QStringLiteral("startDateBox")), Qt::LeftButton);
    EXPECT_TRUE(dialog->isSelectingStart());
}

TEST_F(DateRangeDialogTest, TypedDatesAreReadStrictly)
{
    auto dialog = make(d(10, 3, 2026), d(20, 3, 2026));
    // Selecting everything first makes the first key replace the old text. The rest arrives key by
    // key, so the dialog also sees each unfinished text on the way.
    const auto type = [](QLineEdit* input, const QString& text) {
        input->selectAll();
        QTest::keyClicks(input, text);
    };
    // The format is right but the day does not exist. The text stays as typed, while the date in
    // force and the year shown do not move.
    type(dialog->startInput(), QStringLiteral("31/02/2024"));
    EXPECT_EQ(dialog->startDate(), d(10));
    EXPECT_EQ(dialog->selectedYear(), 2026);
    EXPECT_EQ(dialog->startInput()->text(), QStringLiteral("31/02/2024"));
    // Each breaks one rule: a two-digit year, the wrong separator, a trailing character, day zero,
    // month 13.
    for (const char* wrong : {"15/03/24", "15-03-2024", "15/03/2024x", "00/03/2024", "15/13/2024"}) {
        EXPECT_FALSE(DateRangeSelectorDialog::parseDate(QString::fromLatin1(wrong))) << wrong;
    }
    EXPECT_EQ(DateRangeSelectorDialog::parseDate(QStringLiteral("29/02/2024")), QDate(2024, 2, 29));

    // A valid start also turns the calendars to its year. The end survives because 20 March 2026
    // is still after the new start.
    type(dialog->startInput(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(dialog->startDate(), QDate(2024, 3, 15));
    EXPECT_EQ(dialog->selectedYear(), 2024);
    EXPECT_EQ(dialog->monthCalendar(1)->year(), 2024);
    EXPECT_EQ(dialog->endDate(), d(20));

    // A typed end before the start clears the start and its input; the year stays.
    type(dialog->endInput(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(dialog->endDate(), QDate(2024, 1, 1));
    EXPECT_FALSE(dialog->startDate());
    EXPECT_TRUE(dialog->startInput()->text().isEmpty());
    EXPECT_EQ(dialog->selectedYear(), 2024);

    // A typed start after the end clears the end.
    type(dialog->startInput(), QStringLiteral("02/02/2024"));
    EXPECT_FALSE(dialog->endDate());
    EXPECT_TRUE(dialog->endInput()->text().isEmpty());
}

// A field whose text no longer reads as its date cannot be applied: before,
// Apply took the earlier date while the field showed something else, and the
// statement covered a period the user had not asked for.
TEST_F(DateRangeDialogTest, ApplyWaitsUntilBothFieldsShowTheirDates)
{
    auto dialog = make(d(1), d(31));
    const auto type = [](QLineEdit* input, const QString& text) {
        input->selectAll();
        QTest::keyClicks(input, text);
    };
    // The first is a year one digit short, the second a day April does not have. Neither text on
    // its way there is a full date, so the end stays at 31 March throughout.
    for (const char* half : {"30/04/202", "31/04/2026"}) {
        SCOPED_TRACE(half);
        type(dialog->endInput(), QString::fromLatin1(half));
        EXPECT_EQ(dialog->endDate(), d(31)) << "the date in force is unchanged";
        EXPECT_FALSE(dialog->applyButton()->isEnabled());
        // Qt ignores click() on a disabled button, so this also proves that no report slips out by
        // that path.
        dialog->applyButton()->click();
        EXPECT_TRUE(reported.empty());
    }
    type(dialog->endInput(), QStringLiteral("30/04/2026"));
    EXPECT_TRUE(dialog->applyButton()->isEnabled());
    dialog->applyButton()->click();
    EXPECT_EQ(reported, (std::vector<Range>{{d(1), d(30, 4)}}));
}

TEST_F(DateRangeDialogTest, YearStepperAndOpeningYear)
{
    auto none = make();
    // With no dates given the dialog opens on the current year; with dates it opens on theirs, as
    // the 2023 range below shows.
    EXPECT_EQ(none->selectedYear(), QDate::currentDate().year());
    EXPECT_TRUE(none->startInput()->text().isEmpty());
    EXPECT_TRUE(none->isSelectingStart());
    auto dialog = make(d(1, 1, 2023), d(5, 1, 2023));
    EXPECT_EQ(dialog->selectedYear(), 2023);
    // Two steps forward and one back from 2023 give 2024, and the month calendars must follow the
    // year, not just the number shown.
    dialog->findChild<QToolButton*>(QStringLiteral("nextYear"))->click();
    dialog->findChild<QToolButton*>(QStringLiteral("nextYear"))->click();
    dialog->findChild<QToolButton*>(QStringLiteral("previousYear"))->click();
    EXPECT_EQ(dialog->selectedYear(), 2024);
    EXPECT_EQ(dialog->monthCalendar(12)->year(), 2024);
}

TEST_F(DateRangeDialogTest, ButtonsReportOnceOrNotAtAll)
{
    auto dialog = make(d(1), d(10));
    dialog->cancelButton()->click();
    EXPECT_TRUE(reported.empty());
    dialog = make(d(1), d(10));
    dialog->clearButton()->click();
    // This is one report whose two ends are both empty, not an empty list of reports. That is how
    // a cleared range differs from a cancelled dialog.
    EXPECT_EQ(reported, (std::vector<Range>{{}}));
    reported.clear();
    dialog = make();
    // A single tap sets only the start, so Apply is still disabled; the tap on the 7th completes
    // the range.
    dialog->selectDay(d(3));
    dialog->applyButton()->click();  // disabled: nothing
    EXPECT_TRUE(reported.empty());
    dialog->selectDay(d(7));
    dialog->applyButton()->click();
    EXPECT_EQ(reported, (std::vector<Range>{{d(3), d(7)}}));
}

// Under the program's own style only Apply is filled, in the accent; Clear
// and Cancel stand on the button band as text, as tall as Apply. Before,
// both took the filled primary look (light grey on the dark theme), each
// 49 px high beside Apply's 33.
TEST_F(DateRangeDialogTest, OnlyApplyIsFilled)
{
    // The loop changes the theme for the whole process, so this object is created before the first
    // change and lives to the end of the test.
    const test::KeptTheme kept;
    for (const auto theme : {&AppTheme::oceanBlueTheme, &AppTheme::darkTheme}) {
        test::applyTheme(theme());
        SCOPED_TRACE(int(AppTheme::current().option));
        auto dialog = make(d(1), d(10));
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // The buttons are measured on a picture of their shared parent, so fill and background
        // come from the same rendering.
        QWidget* band = dialog->applyButton()->parentWidget();
        const QImage shot = band->grab().toImage();
        // The alpha byte is forced to opaque so that only the colours are compared.
        const QRgb behind = shot.pixel(4, shot.height() / 2) | 0xFF000000u;
        const auto fillOf = [&](QPushButton* b) {
            // Four pixels in from the left edge at mid height, to hit the button's fill rather
            // than its label.
            const QPoint at = b->mapTo(band, QPoint(4, b->height() / 2));
            return shot.pixel(at) | 0xFF000000u;
        };
        // Equal colours have a ratio of 1, so below 1.1 the button blends into the band, while
        // Apply must stand clear of it at more than 1.5.
        EXPECT_LT(test::contrastRatio(fillOf(dialog->clearButton()), behind), 1.1);
        EXPECT_LT(test::contrastRatio(fillOf(dialog->cancelButton()), behind), 1.1);
        EXPECT_GT(test::contrastRatio(fillOf(dialog->applyButton()), behind), 1.5) << "Apply is filled";
        EXPECT_EQ(dialog->applyButton()->height(), dialog->clearButton()->height());
        EXPECT_EQ(dialog->applyButton()->height(), dialog->cancelButton()->height());
    }
}

TEST(MonthCalendarGridTest, DaysSitUnderTheirWeekdays)
{
    // The grid is a flat list of weeks of seven cells starting on Monday, with 0 for a cell
    // without a day. A Sunday is column 6, so day n sits at index 5 + n, and the 31st at 36, the
    // second cell of the sixth week.
    const auto march = MonthCalendar::grid(2026, 3);  // begins on a Sunday
    EXPECT_EQ(march[6], 1);
    EXPECT_EQ(march[5], 0);
    EXPECT_EQ(march[5 * 7 + 1], 31);
    EXPECT_EQ(march[5 * 7 + 2], 0);
    // Thursday is column 3, so the 29th is at 3 + 28 = 31, and the cell after it must be empty.
    const auto feb = MonthCalendar::grid(2024, 2);  // a Thursday, leap year
    EXPECT_EQ(feb[3], 1);
    EXPECT_EQ(feb[3 + 28], 29);
    EXPECT_EQ(feb[3 + 29], 0);
    const auto june = MonthCalendar::grid(2026, 6);  // a Monday
    EXPECT_EQ(june[0], 1);
    EXPECT_EQ(june[29], 30);
}

class StatementRangeTest : public test::StatementPageFixture {};

// Opens the dialog three times on one page, by the method and by the range chip, and checks what
// Cancel, Clear and Apply each leave behind.
TEST_F(StatementRangeTest, ClearRemovesThePageRangeCancelKeepsIt)
{
    addDoc({.total = 10, .paid = 0});
    ContactStatementPage& p = open();
    p.setDateRange(d(1), d(31));
    p.showDateRangeSelector();
    auto* dialog = p.findChild<DateRangeSelectorDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->startDate(), d(1));
    EXPECT_EQ(dialog->selectedYear(), 2026);
    dialog->cancelButton()->click();
    EXPECT_EQ(p.startDate(), d(1));
    EXPECT_EQ(p.endDate(), d(31));

    p.findChild<QToolButton*>(QStringLiteral("rangeChipText"))->click();
    dialog = nullptr;
    // A dialog closed earlier may still be a child of the page, so the visible one is looked for,
    // and the wait gives the click time to take effect.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (auto* found : p.findChildren<DateRangeSelectorDialog*>())
            if (found->isVisible()) dialog = found;
        return dialog != nullptr;
    }));
    ASSERT_NE(dialog, nullptr);
    dialog->clearButton()->click();
    EXPECT_FALSE(p.startDate());
    EXPECT_FALSE(p.endDate());
    EXPECT_EQ(p.filteredInvoices().size(), 1u);

    p.showDateRangeSelector();
    dialog = nullptr;
    for (auto* found : p.findChildren<DateRangeSelectorDialog*>())
        if (found->isVisible()) dialog = found;
    ASSERT_NE(dialog, nullptr);
    // The range was cleared, so the first tap sets the start. The second is earlier and swaps, and
    // the page receives 2 to 11 March in order.
    dialog->selectDay(d(11));
    dialog->selectDay(d(2));
    dialog->applyButton()->click();
    EXPECT_EQ(p.startDate(), d(2));
    EXPECT_EQ(p.endDate(), d(11));
    EXPECT_EQ(p.filteredInvoices().size(), 1u);
}

}  // namespace
}  // namespace orvo
