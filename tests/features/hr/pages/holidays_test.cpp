// The Holidays tab, its dialog and service on a real business file: year
// groups newest first, the search, which days show as past, the dialog's
// checks and dates, and deletes that leave the row for the sync.
#include "app/features/hr/pages/holiday_dialog.h"
#include "app/features/hr/pages/holidays_page.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/services/holiday_service.h"
#include "app/l10n/app_localizations.h"
#include "tests/features/hr/pages/hr_empty_state_check.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/support/screenshot.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Tests add days through the service, open the page and read its cards back. The page's delete
// question is answered by the fixture, through the two fields at the end.
class Holidays : public test::HrServiceFixture {
public:
    // No id is set, so the service has to supply one; it is returned to the caller. The update
    // time comes from the fixture's clock.
    QString add(const QString& name, sql::DateTime date, std::optional<QString> description = {}, bool paid = true)
    {
        Holiday h;
        h.name = name;
        h.date = date;
        h.description = description;
        h.isPaid = paid;
        h.updatedAt = now;
        return *HolidayService(context()).createHoliday(h).id;
    }
    std::unique_ptr<HrRecordPage> openPage()
    {
        std::unique_ptr<HrRecordPage> page(makeHolidaysPage(context()));
        // Replaces the question box, which would otherwise wait for a click that never comes. The
        // handler holds a pointer to the fixture, so the page must not outlive the test body.
        page->setConfirm([this](QWidget*, const QString&, const QString& text) {
            asked << text;
            return confirm;
        });
        page->resize(900, 520);
        page->show();
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this method
        // has to return the page.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        return page;
    }
    // Year headings are rows of the model too, so they appear in the list and shift the index of
    // the cards below them.
    static QStringList rows(const HrRecordPage& page)
    {
        QStringList out;
        for (int i = 0; i < page.listModel()->rowCount(); ++i) out << page.listModel()->cardAt(i).title;
        return out;
    }
    // The questions asked so far, in order, whether they were answered yes or no.
    QStringList asked;
    // Looked up when the question is put, so a test may change the answer while the page is open.
    bool confirm = true;
};

TEST_F(Holidays, AnEmptyListOffersAddHoliday)
{
    auto page = openPage();
    test::expectEmptyStateAdd(*page, "Add Holiday", "orvo::HolidayDialog");
}

TEST_F(Holidays, YearsNewestFirstDatesAscendingAndTheSearch)
{
    // Added out of order, so the order on the page cannot come from the order of storing. The
    // years run downwards, but inside 2026 Eid on 20 March comes before Labour Day on 1 May.
    add("Labour Day", sql::DateTime::fromLocal(2026, 5, 1), QString("Workers' holiday"));
    add("New Year", sql::DateTime::fromLocal(2025, 1, 1), {}, false);
    add("Eid", sql::DateTime::fromLocal(2026, 3, 20));
    add("Christmas", sql::DateTime::fromLocal(2025, 12, 25));
    auto page = openPage();
    EXPECT_EQ(rows(*page), (QStringList{"2026", "Eid", "Labour Day", "2025", "New Year", "Christmas"}));
    test::grabToPng(page.get(), "hr_holidays_page");
    page->setLayoutDirection(Qt::RightToLeft);
    test::grabToPng(page.get(), "hr_holidays_page_rtl");

    // Matches the description "Workers' holiday" regardless of case, since the title does not
    // contain the word. The 2025 heading disappears along with its days.
    page->setValues(HrPageValues{"WORKERS"});
    EXPECT_EQ(rows(*page), (QStringList{"2026", "Labour Day"}));
    page->setValues(HrPageValues{"ramadan"});
    // Counts holidays without the year headings.
    EXPECT_EQ(page->listModel()->recordCount(), 0);
    EXPECT_EQ(page->emptyTexts().first(), "No holidays found");
}

TEST_F(Holidays, OnlyEarlierDaysShowAsPast)
{
    // The clock stands at noon on 15 June 2026.
    const struct {
        const char* name;
        sql::DateTime date;
        // Whether the card must be muted. The day decides, not the hours passed: at noon on the
        // 15th, 23:59 the day before lies 12 hours and 1 minute back and is past, while midnight
        // today lies 12 hours back and is not.
        bool past;
    } cases[] = {{"Yesterday", sql::DateTime::fromLocal(2026, 6, 14, 23, 59), true},
                 {"Today at midnight", sql::DateTime::fromLocal(2026, 6, 15), false},
                 {"Today this morning", sql::DateTime::fromLocal(2026, 6, 15, 8, 0), false},
                 {"Tomorrow", sql::DateTime::fromLocal(2026, 6, 16), false}};
    for (const auto& c : cases) add(c.name, c.date);
    auto page = openPage();
    const auto* model = page->listModel();
    // Cards sit in date order below a year heading, so their index differs from that of the case
    // and they are matched by title.
    for (const auto& c : cases)
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->cardAt(i).title == c.name) { EXPECT_EQ(model->cardAt(i).muted, c.past) << c.name; }
}

TEST_F(Holidays, DialogChecksTrimsAndDates)
{
    HolidayDialog dialog(context(), std::nullopt);
    dialog.findChild<QLineEdit*>("holidayName")->setText("   ");
    // A name of blanks is refused. The same dialog is then corrected and submitted again, so a
    // refused save must leave it usable.
    dialog.submit();
    EXPECT_EQ(dialog.fieldError("holidayName"), "Please enter a holiday name");
    dialog.findChild<QLineEdit*>("holidayName")->setText("  Founders' Day ");
    dialog.findChild<QPlainTextEdit*>("holidayDescription")->setPlainText("  ");
    dialog.submit();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    auto stored = HolidayService(context()).getAllHolidays();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Founders' Day");
    EXPECT_FALSE(stored[0].description);
    EXPECT_TRUE(stored[0].isPaid);
    EXPECT_EQ(stored[0].date, now);  // untouched: the time the dialog opened

    HolidayDialog editing(context(), stored[0]);
    // Picking another day drops the time: the stored noon of 15 June becomes midnight of 1
    // September.
    editing.dateField()->setDate(QDate(2026, 9, 1));
    editing.findChild<QCheckBox*>("holidayRecurring")->setChecked(true);
    editing.resize(600, 560);
    editing.show();
    test::grabToPng(&editing, "hr_holiday_dialog_edit");
    editing.submit();
    ASSERT_EQ(editing.result(), QDialog::Accepted);
    // The list is a copy taken before the edit and has to be read again.
    stored = HolidayService(context()).getAllHolidays();
    EXPECT_EQ(stored[0].date, sql::DateTime::fromLocal(2026, 9, 1));
    EXPECT_TRUE(stored[0].isRecurring);


    // A date outside the picker's range, written elsewhere, stays until another is picked.
    db->connection().execute("UPDATE holidays SET date = ?", {sql::DateTime::fromLocal(1990, 4, 2)});
    HolidayDialog old(context(), HolidayService(context()).getAllHolidays()[0]);
    // Nothing is touched before the save. Writing back the date the picker shows would move this
    // holiday from 1990 into the picker's range.
    old.submit();
    ASSERT_EQ(old.result(), QDialog::Accepted);
    EXPECT_EQ(HolidayService(context()).getAllHolidays()[0].date, sql::DateTime::fromLocal(1990, 4, 2));
}

TEST_F(Holidays, ServiceRulesAndDeletesLeftForTheSync)
{
    EXPECT_THROW((void)HolidayService(context()).updateHoliday(Holiday{}), HrRuleError);
    // EXPECT_THROW checks the type of the error only, so the call is made a second time to read
    // its text.
    try {
        (void)HolidayService(context()).updateHoliday(Holiday{});
    } catch (const HrRuleError& error) {
        EXPECT_STREQ(error.what(), "Holiday ID is required");
    }
    add("Eid", sql::DateTime::fromLocal(2026, 3, 20));
    add("Labour Day", sql::DateTime::fromLocal(2026, 5, 1));
    // Marks both rows as pushed, so a row found unpushed later must have been changed by the
    // delete.
    db->connection().execute("UPDATE holidays SET is_pushed = 1");
    // Taken after the holidays are added, so any requests made by adding them are left out of the
    // count.
    const int syncsBefore = syncRequests;
    auto page = openPage();
    confirm = false;
    // Row 0 is the heading 2026, which puts Eid at row 1. The question names the holiday, and a no
    // must leave both in place.
    page->activate(1, HrCardAction::remove);
    EXPECT_EQ(asked, QStringList{"Are you sure you want to delete \"Eid\"?"});
    EXPECT_EQ(page->listModel()->recordCount(), 2);
    confirm = true;
    // The same row again, now with a yes. The delete makes the page load anew, so its rows are
    // read after the wait.
    page->activate(1, HrCardAction::remove);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(rows(*page), (QStringList{"2026", "Labour Day"}));
    // Read from the table itself, because the page no longer lists the holiday. The row is still
    // there, stamped with the fixture's time and marked unpushed so that the sync can pass the
    // delete on.
    const auto row = db->holidays().selectOne("WHERE name = 'Eid'");
    EXPECT_EQ(row->deletedAt, now);
    EXPECT_FALSE(row->isPushed);
    EXPECT_EQ(syncRequests, syncsBefore + 1);
    // An unknown id gives false and must not ask for a sync: the count stays where the one real
    // delete left it.
    EXPECT_FALSE(HolidayService(context()).deleteHoliday("missing"));
    EXPECT_EQ(syncRequests, syncsBefore + 1);
}

// In Arabic the cards, the empty state and the delete question read in Arabic.
TEST_F(Holidays, TheTabInArabic)
{
    // The language is set for the whole process. Restoring it in a destructor puts English back
    // even when a failed ASSERT leaves the test early; otherwise later tests would compare English
    // texts with Arabic ones.
    struct Arabic {
        Arabic() { AppLocalizations::setActiveLocale(QStringLiteral("ar")); }
        ~Arabic() { AppLocalizations::setActiveLocale(QStringLiteral("en")); }
    } arabic;
    add("Eid", sql::DateTime::fromLocal(2026, 3, 20), QString("Three days"));
    add("Founding Day", sql::DateTime::fromLocal(2026, 2, 22), {}, false);
    auto page = openPage();
    page->setLayoutDirection(Qt::RightToLeft);
    const auto* model = page->listModel();
    // Names are the user's own data and stay as typed. Founding Day in February comes first at row
    // 1 and Eid in March at row 2, the indexes used below.
    ASSERT_EQ(rows(*page), (QStringList{"2026", "Founding Day", "Eid"}));
    const auto founding = model->cardAt(1);
    EXPECT_EQ(founding.badge, QString::fromUtf8("غير مدفوعة"));
    // The expected short month name is taken from Qt's Arabic locale and not typed in, so it
    // follows the locale data the test runs with.
    EXPECT_EQ(founding.boxMonth, QLocale(QLocale::Arabic).monthName(2, QLocale::ShortFormat));
    EXPECT_FALSE(founding.subtitle.contains(QStringLiteral("Feb")));
    EXPECT_EQ(model->cardAt(2).badge, QString::fromUtf8("مدفوعة"));
    test::grabToPng(page.get(), "hr_holidays_page_arabic");
    // Answered with no, as this part is about the wording of the question and the holidays are
    // needed again below.
    confirm = false;
    page->activate(2, HrCardAction::remove);
    EXPECT_EQ(asked, QStringList{QString::fromUtf8("هل أنت متأكد أنك تريد حذف \"Eid\"؟")});
    page->setValues(HrPageValues{"ramadan"});
    EXPECT_EQ(page->emptyTexts().first(), QString::fromUtf8("لم يتم العثور على عطلات"));
    // Without a holiday the dialog is headed as adding, with one as editing.
    const std::pair<std::optional<Holiday>, const char*> headers[] = {
        {std::nullopt, "إضافة عطلة"}, {HolidayService(context()).getAllHolidays().front(), "تعديل العطلة"}};
    for (const auto& [holiday, title] : headers) {
        HolidayDialog dialog(context(), holiday);
        EXPECT_EQ(dialog.findChild<QLabel*>("hrDialogTitle")->text(), QString::fromUtf8(title));
    }
    // A holiday removed while its form was open: the save says so in Arabic.
    HolidayDialog gone(context(), HolidayService(context()).getAllHolidays().front());
    QSignalSpy shown(&gone, &HrFormDialog::messageShown);
    // Removes the rows outright, unlike the service's delete, which keeps them marked. The open
    // form still holds a holiday, but its save finds no row to update and has to report that once.
    db->connection().execute("DELETE FROM holidays");
    gone.submit();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0][0].toString(), QString::fromUtf8("تعذر الحفظ: لم يعد موجوداً"));
}

}  // namespace
