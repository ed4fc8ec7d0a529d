// The reports screen in the program's language: the date picker's months and
// year.
#include "tests/features/reports/report_page_fixture.h"

namespace orvo::test {
namespace {

// The picker names its months and writes its year in the program's language
// with Western digits, as the program's other calendars; it took the
// process's locale, whose Arabic wrote the calendar's year in Arabic-Indic
// digits.
TEST_F(SalesReportPageTest, ThePickerSpeaksTheProgramsLanguageWithWesternDigits)
{
    const QLocale before;
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        const QString language = QString::fromLatin1(code);
        AppLocalizations::setActiveLocale(language);
        QLocale::setDefault(QLocale(language));  // as the program sets it
        MonthGridDatePicker picker(QDateTime(QDate(2025, 3, 31), QTime(9, 30)), nullptr);
        auto* january = picker.findChild<QPushButton*>(QStringLiteral("month1"));
        ASSERT_NE(january, nullptr);
        EXPECT_EQ(january->text(), calendarLocale(language == QLatin1String("en")).monthName(1, QLocale::ShortFormat));
        auto* calendar = picker.findChild<QCalendarWidget*>();
        ASSERT_NE(calendar, nullptr);
        QStringList navigation;  // the calendar's month and year over its days
        for (const QToolButton* b : calendar->findChildren<QToolButton*>()) navigation << b->text();
        EXPECT_TRUE(navigation.contains(QStringLiteral("2025"))) << navigation.join(QStringLiteral(", ")).toStdString();
        // February of a leap year keeps the day within the month.
        picker.changeYear(-1);
        picker.changeMonth(2);
        EXPECT_EQ(picker.selection().selected().date(), QDate(2024, 2, 29));
    }
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace orvo::test
