// The Accrual Rules tab and its dialog on a real file with a set clock:
// groups by leave type with the unknown type's heading, cards with their
// badges and lines, the search over types and stored schedules, the card's
// switch, and the dialog's checks, preselection, dates and save.
#include "app/features/hr/pages/accrual_rule_dialog.h"
#include "app/features/hr/pages/accrual_rules_page.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/services/accrual_rule_service.h"
#include "app/l10n/app_localizations.h"
#include "base/sqlite/connection.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/support/screenshot.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

using D = sql::DateTime;

// The tests store rules through the real service, then drive either the page or the dialog and
// compare what is shown with what lies in the table. The page loads in the background, so openPage
// returns it after the first load has ended. Its list holds group headings and cards in one
// sequence, which is why row 0 is a heading and the first card is row 1. The fixture's clock
// stands on 15 June 2026, and the badges and default dates in the tests follow from that day.
class AccrualRulesTab : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        // The third type is inactive. Rules that use it stand for rules whose type has been
        // retired, and the page puts them under the unknown heading.
        db->connection().execute(
            "INSERT INTO leave_types (id, code, name, is_active) VALUES ('al', 'AL', 'Annual Leave', 1), "
            "('sl', 'SL', 'Sick Leave', 1), ('old', 'OLD', 'Old Leave', 0)");
    }
    AccrualRule add(const QString& type, const QString& schedule, double rate, qint64 frequency, const D& effective,
                    std::optional<D> end = std::nullopt, bool active = true)
    {
        AccrualRule r;
        r.leaveTypeId = type;
        r.accrualType = schedule;
        r.accrualRate = rate;
        r.accrualFrequency = frequency;
        r.effectiveDate = effective;
        r.endDate = end;
        r.isActive = active;
        r.updatedAt = now;
        // Saving through the service gives the rule its id and asks for a sync, which a test that
        // counts syncs must include.
        return AccrualRuleService(context()).createAccrualRule(r);
    }
    std::unique_ptr<HrRecordPage> openPage()
    {
        std::unique_ptr<HrRecordPage> page(makeAccrualRulesPage(context()));
        // The page needs a size and must be shown, so that its cards are laid out and tests can
        // ask where a button lies.
        page->resize(900, 600);
        page->show();
        // The wait keeps the event loop running, which the load needs to finish. It is an EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 30000));
        return page;
    }
    static QStringList rows(const HrRecordPage& page)
    {
        QStringList out;
        // Headings are listed along with cards, so one comparison checks both the grouping and the
        // order.
        for (int i = 0; i < page.listModel()->rowCount(); ++i) out << page.listModel()->cardAt(i).title;
        return out;
    }
};

TEST_F(AccrualRulesTab, GroupsCardsAndTheSearch)
{
    // The rules are stored in mixed order, so the expected list comes from the page's sorting and
    // not from the order of entry.
    add("al", "monthly", 1.25, 1, D::fromLocal(2026, 1, 1));
    add("sl", "on_hire", 5, 4, D::fromLocal(2025, 6, 1));
    add("al", "quarterly", 2, 3, D::fromLocal(2024, 1, 1), D::fromLocal(2026, 6, 14), true);
    add("al", "monthly", 1, 2, D::fromLocal(2023, 1, 1), D::fromLocal(2026, 6, 15, 9), false);
    add("old", "annually", 10, 1, D::fromLocal(2022, 1, 1));
    auto page = openPage();
    // Types come by name with the unknown group last, and inside a group the latest effective date
    // leads: 2026, 2024, 2023. A frequency of 1 is left out of the title and 3 reads "every 3",
    // while a rule on hire ignores its frequency of 4. Rates show at least one decimal.
    EXPECT_EQ(rows(*page), (QStringList{"Annual Leave  (AL)", "1.25 days monthly", "2.0 days every 3 quarterly",
                                        "1.0 days every 2 monthly", "Sick Leave  (SL)", "5.0 days on hire date",
                                        "Unknown Leave Type", "10.0 days annually"}));
    const auto* model = page->listModel();
    EXPECT_EQ(model->cardAt(1).subtitle, "Effective: Jan 1, 2026");
    EXPECT_EQ(model->cardAt(1).badge, QString());
    EXPECT_FALSE(model->cardAt(1).muted);
    EXPECT_EQ(model->cardAt(2).badge, "Expired") << "ended yesterday";
    EXPECT_TRUE(model->cardAt(2).muted);
    // The part about periods appears for a frequency above 1. The first card, with a frequency of
    // 1, has none.
    EXPECT_EQ(model->cardAt(2).subtitle, "Effective: Jan 1, 2024 - Jun 14, 2026  ·  Every 3 periods");
    EXPECT_EQ(model->cardAt(3).badge, QString()) << "ends today: still in force";
    // Being switched off and being expired are separate states. This rule is muted because it is
    // inactive, and it carries a chip but no badge.
    EXPECT_EQ(model->cardAt(3).chips, QStringList{"Inactive"});
    EXPECT_TRUE(model->cardAt(3).muted);
    test::grabToPng(page.get(), QStringLiteral("hr_accrual_rules_page"));

    // The search looks at the stored schedule, so "hire" finds on_hire while "On Hire" with a
    // space finds nothing. It also matches a type's code and ignores case. The retired type is
    // unknown to the page, so "old" finds nothing, though its rule is still found by schedule. A
    // heading stays as long as one of its cards matches.
    const std::vector<std::pair<QString, QStringList>> searches{
        {"hire", {"Sick Leave  (SL)", "5.0 days on hire date"}},
        {"On Hire", {}},
        {"sl", {"Sick Leave  (SL)", "5.0 days on hire date"}},
        {"old", {}},
        {"ANNUALLY", {"Unknown Leave Type", "10.0 days annually"}},
    };
    for (const auto& [search, expected] : searches) {
        // The rows are compared right after the search is set, so the filter has to work at once
        // on the rules already loaded.
        page->setValues(HrPageValues{search});
        EXPECT_EQ(rows(*page), expected) << search.toStdString();
    }
    page->setValues(HrPageValues{QStringLiteral("nothing")});
    EXPECT_EQ(page->emptyTexts().value(0), "No accrual rules found");
}

TEST_F(AccrualRulesTab, TheSwitchAndTheDelete)
{
    const auto rule = add("al", "monthly", 1.25, 1, D::fromLocal(2026, 1, 1));
    auto page = openPage();
    QStringList asked;
    // This stands in for the confirmation box, which would otherwise wait for a click. It agrees
    // and keeps the question for the check below.
    page->setConfirm([&](QWidget*, const QString&, const QString& text) {
        asked << text;
        return true;
    });
    // The tip is looked up afresh at the middle of the switch on each call, because the card
    // changes after it is switched.
    const auto switchTip = [&] { return page->toolTipAt(page->buttonRect(1, HrCardAction::complete).center()); };
    EXPECT_EQ(switchTip(), "Deactivate") << "an active rule's switch is on";
    page->activate(1, HrCardAction::complete);
    // The wait asks for the muted card as well as the end of loading, since loading alone may read
    // false before the change has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->listModel()->cardAt(1).muted; }, 30000));
    // The table is checked too, so a card that merely looks switched off would not pass.
    EXPECT_FALSE(db->accrualRules().selectOne(QStringLiteral("WHERE id = ?"), {*rule.id})->isActive);
    EXPECT_EQ(switchTip(), "Activate");
    EXPECT_NE(page->listModel()->cardAt(1).completeColor, QColor(0x16, 0xA3, 0x4A)) << "off shows grey";
    page->activate(1, HrCardAction::remove);
    EXPECT_EQ(asked, QStringList{"Are you sure you want to delete this accrual rule for \"Annual Leave\"?"});
    // The row is still found after the delete, now with a deletion time. There is no wait before
    // this line, so the write must be done when activate returns.
    EXPECT_TRUE(db->accrualRules().selectOne(QStringLiteral("WHERE id = ?"), {*rule.id})->deletedAt);
    // One sync each for the add, the switch and the delete.
    EXPECT_EQ(syncRequests, 3);
}

TEST_F(AccrualRulesTab, TheDialogChecksPreselectsAndSaves)
{
    AccrualRuleDialog dialog(context(), std::nullopt);
    EXPECT_EQ(dialog.leaveTypeField()->value(), QStringLiteral("al")) << "the first type by name";
    EXPECT_EQ(dialog.frequencyField()->text(), "1");
    // Each entry holds the rate, the frequency and the error expected on each field. Both fields
    // are checked in one submit, as the blank entry shows with two errors. A frequency must be a
    // whole number of at least 1, so 1.5 is refused.
    const std::vector<std::tuple<QString, QString, QString, QString>> refused{
        {"0", "1", "Invalid rate", ""},   {"-1", "1", "Invalid rate", ""}, {"abc", "1", "Invalid rate", ""},
        {"1", "0", "", "Min 1"},          {"1", "1.5", "", "Min 1"},      {" ", "", "Required", "Required"},
    };
    // The same dialog is used throughout, so a submit must also clear old messages: after "abc"
    // the rate "1" has to show no error.
    for (const auto& [rate, frequency, rateError, frequencyError] : refused) {
        dialog.rateField()->setText(rate);
        dialog.frequencyField()->setText(frequency);
        dialog.submit();
        EXPECT_EQ(dialog.fieldError("accrualRate"), rateError) << rate.toStdString();
        EXPECT_EQ(dialog.fieldError("accrualFrequency"), frequencyError) << frequency.toStdString();
    }
    // None of the refused submits may have stored a row.
    EXPECT_EQ(count("accrual_rules"), 0);

    dialog.accrualTypeField()->select(QStringLiteral("quarterly"));
    // The spaces around the figure are ignored, and the saved rule reads 2.0.
    dialog.rateField()->setText(QStringLiteral(" 2 "));
    dialog.frequencyField()->setText(QStringLiteral("3"));
    // Clearing this box gives the rule an end date, which the dialog has to fill in itself.
    dialog.findChild<QCheckBox*>(QStringLiteral("accrualNoEnd"))->setChecked(false);
    EXPECT_EQ(dialog.endDate(), D::fromLocal(2027, 6, 15)) << "a year after the effective day";
    // 1 July 2027 lies after the proposed end of 15 June 2027, so keeping that end would give a
    // rule that ends before it starts.
    dialog.effectiveField()->setDate(QDate(2027, 7, 1));
    EXPECT_FALSE(dialog.endDate()) << "an end before the new start is removed";
    test::grabToPng(&dialog, QStringLiteral("hr_accrual_rule_dialog"));
    dialog.submit();
    // submit sets the result directly, so the dialog can be tested without running it as a modal
    // window.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto rules = AccrualRuleService(context()).getAllAccrualRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].accrualDescription(), "2.0 days every 3 quarterly");
    EXPECT_EQ(rules[0].effectiveDate, D::fromLocal(2027, 7, 1));
    EXPECT_FALSE(rules[0].endDate);
}

// A rate and a frequency typed on an Arabic keyboard are saved as those
// figures (the form refused them).
TEST_F(AccrualRulesTab, ArabicIndicDigitsAreTheSameRate)
{
    AccrualRuleDialog dialog(context(), std::nullopt);
    // The text uses Arabic-Indic digits and the Arabic decimal separator, so both have to be
    // understood to get 1.25.
    dialog.rateField()->setText(QString::fromUtf8("١٫٢٥"));
    dialog.frequencyField()->setText(QString::fromUtf8("٢"));
    dialog.submit();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << dialog.fieldError("accrualRate").toStdString();
    const auto rules = AccrualRuleService(context()).getAllAccrualRules();
    ASSERT_EQ(rules.size(), 1u);
    // 1.25 has an exact binary form, so comparing the doubles for equality is sound.
    EXPECT_EQ(rules[0].accrualRate, 1.25);
    EXPECT_EQ(rules[0].accrualFrequency, 2);
}

TEST_F(AccrualRulesTab, AnEditedRuleKeepsItsRetiredTypeAndDates)
{
    // This rule breaks what the dialog would offer for a new one: its type is retired, its end
    // lies before its start, and its start carries an hour. Saving it untouched must not put any
    // of that right.
    auto rule = add("old", "custom", 1.5, 1, D::fromLocal(2019, 5, 3, 10), D::fromLocal(2019, 1, 1));
    rule.conditions = QStringLiteral("{\"tenure_months\": 12}");
    // The add helper takes no conditions, so they are stored by a separate update before the
    // dialog opens.
    ASSERT_TRUE(AccrualRuleService(context()).updateAccrualRule(rule));
    AccrualRuleDialog dialog(context(), rule);
    EXPECT_EQ(dialog.rateField()->text(), "1.5");
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto row = db->accrualRules().selectOne(QStringLiteral("WHERE id = ?"), {*rule.id});
    EXPECT_EQ(row->leaveTypeId, "old");
    // A field that shows just a day could easily drop the 10 o'clock, so the stored time must be
    // kept as long as the day is not changed.
    EXPECT_EQ(row->effectiveDate, D::fromLocal(2019, 5, 3, 10));
    // Clearing an end that lies before the start belongs to changing the start date. Opening or
    // saving the rule must not set it off.
    EXPECT_EQ(row->endDate, D::fromLocal(2019, 1, 1));
    EXPECT_EQ(row->conditions, QStringLiteral("{\"tenure_months\": 12}"));
}

// In Arabic the cards, the switch, the empty state and the delete question
// read in Arabic; the rate keeps its digits.
TEST_F(AccrualRulesTab, TheTabInArabic)
{
    // The locale is shared by the whole process. The destructor sets English again even when an
    // ASSERT leaves the test early, so later tests do not run in Arabic.
    struct Arabic {
        Arabic() { AppLocalizations::setActiveLocale(QStringLiteral("ar")); }
        ~Arabic() { AppLocalizations::setActiveLocale(QStringLiteral("en")); }
    } arabic;
    add("al", "monthly", 1, 2, D::fromLocal(2026, 1, 1), std::nullopt, false);
    add("old", "on_hire", 5, 1, D::fromLocal(2025, 1, 1));
    auto page = openPage();
    page->setLayoutDirection(Qt::RightToLeft);
    const auto* model = page->listModel();
    // Two types with one rule each give two headings and two cards. The checks below reach up to
    // row 3, so a wrong count has to stop the test here.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->cardAt(1).title, QString::fromUtf8("1.0 يوم كل 2 شهريًا"));
    EXPECT_EQ(model->cardAt(1).chips, QStringList{QString::fromUtf8("غير نشطة")});
    // The start and the end of the line are checked apart, which leaves the month and year between
    // them open.
    EXPECT_TRUE(model->cardAt(1).subtitle.startsWith(QString::fromUtf8("يسري من: 1 ")));
    EXPECT_TRUE(model->cardAt(1).subtitle.endsWith(QString::fromUtf8("كل 2 فترات")));
    EXPECT_EQ(model->cardAt(2).title, QString::fromUtf8("نوع إجازة غير معروف"));
    EXPECT_EQ(model->cardAt(3).title, QString::fromUtf8("5.0 يوم عند تاريخ التعيين"));
    EXPECT_EQ(page->toolTipAt(page->buttonRect(1, HrCardAction::complete).center()), QString::fromUtf8("تفعيل"));
    EXPECT_EQ(page->toolTipAt(page->buttonRect(1, HrCardAction::edit).center()), QString::fromUtf8("تعديل"));
    test::grabToPng(page.get(), QStringLiteral("hr_accrual_rules_page_arabic"));
    QStringList asked;
    page->setConfirm([&](QWidget*, const QString&, const QString& text) {
        asked << text;
        // Answering no is enough here, since the wording of the question is what is tested.
        return false;
    });
    page->activate(3, HrCardAction::remove);
    // Row 3 belongs to the retired type, so the question has to use the Arabic word for unknown in
    // place of a name.
    EXPECT_EQ(asked, QStringList{QString::fromUtf8("هل أنت متأكد أنك تريد حذف قاعدة الاستحقاق الخاصة بـ \"غير معروف\"؟")});
    page->setValues(HrPageValues{QStringLiteral("nothing")});
    EXPECT_EQ(page->emptyTexts().value(0), QString::fromUtf8("لم يتم العثور على قواعد استحقاق"));
    // The title depends on whether the dialog is given a rule: without one it adds, with one it
    // edits.
    const std::pair<std::optional<AccrualRule>, const char*> headers[] = {
        {std::nullopt, "إضافة قاعدة استحقاق"},
        {AccrualRuleService(context()).getAllAccrualRules().front(), "تعديل قاعدة الاستحقاق"}};
    for (const auto& [rule, title] : headers) {
        AccrualRuleDialog dialog(context(), rule);
        EXPECT_EQ(dialog.findChild<QLabel*>("hrDialogTitle")->text(), QString::fromUtf8(title));
    }
}

}  // namespace
