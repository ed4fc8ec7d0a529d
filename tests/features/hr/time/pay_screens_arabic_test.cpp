// The payroll tabs and their dialogs on an Arabic program: cards, steps,
// questions, empty states and the payslip's figures read in Arabic, and the
// searches look at what the cards show.
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/pay_records_pages.h"
#include "app/features/hr/pages/payroll_export_dialog.h"
#include "app/features/hr/pages/payroll_exports_page.h"
#include "app/features/hr/pages/payslip_details_dialog.h"
#include "app/features/hr/services/pay_record_service.h"
#include "app/features/hr/services/payroll_export_service.h"
#include "app/l10n/app_localizations.h"
#include "base/sqlite/connection.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/drawn_order.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <set>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

using D = sql::DateTime;

// Whether, laid out right to left as an Arabic card draws it, every "$" of
// `text` stands before its figure from the left, as typed.
bool signsLeadTheirFigures(const QString& text)
{
    const std::vector<qreal> left = test::leftEdgesRightToLeft(text);
    bool any = false;
    // The bound at + 1 < size ends the walk before a trailing "$" with no character after it to
    // compare; each later search starts one past the sign just checked.
    for (qsizetype at = text.indexOf(u'$'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'$', at + 1)) {
        any = true;
        // For "$12.50" the left edge of "$" must be smaller than that of "1". Equal edges count as
        // a failure too.
        if (left[size_t(at)] >= left[size_t(at + 1)]) return false;  // the sign and its first digit
    }
    // A text without a comparable "$" gives false, so a card that lost its currency signs fails
    // the check instead of passing with nothing to compare.
    return any;
}

// Arabic and right to left as the program sets them; back to English
// whatever a case does.
struct ArabicPayProgram {
    // Both settings hold for the whole program, so the object must exist before a page or dialog
    // is built and stay alive while its texts are read.
    ArabicPayProgram()
    {
        AppLocalizations::setActiveLocale(QStringLiteral("ar"));
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // Runs also when an ASSERT leaves the case early, so the next case starts in English. It sets
    // English and left to right outright and does not remember what was set before.
    ~ArabicPayProgram()
    {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// Each case starts with one employee, e1, whom the cards and questions show as "Fe1 Haddad"; the
// exports, payslips and benefits are added by the cases themselves.
class PayScreensArabic : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        addEmployee(QStringLiteral("e1"), QStringLiteral("Haddad"));
    }
    // Takes ownership of `raw` at once, so the page is deleted when the caller's pointer goes out
    // of scope. A case declares its ArabicPayProgram first, so the page is gone before the
    // language changes back.
    std::unique_ptr<HrRecordPage> open(HrRecordPage* raw)
    {
        std::unique_ptr<HrRecordPage> page(raw);
        page->resize(900, 520);
        page->show();
        // Waiting runs the event loop, which lets the page's loading finish. EXPECT is used
        // because ASSERT needs a function returning void; after a timeout the page is still
        // returned, and the callers' ASSERT on the row count ends the case.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 30000));
        return page;
    }
};

TEST_F(PayScreensArabic, PayrollExportsReadInArabic)
{
    const ArabicPayProgram arabic;
    (void)PayrollExportService(context()).createExport("e1", D::fromLocal(2026, 3, 1), D::fromLocal(2026, 3, 14),
                                                       "ADP", "CSV");
    auto page = open(makePayrollExportsPage(context()));
    ASSERT_EQ(page->listModel()->rowCount(), 1);
    const HrCard card = page->listModel()->cardAt(0);
    EXPECT_EQ(card.badge, "قيد الانتظار");
    EXPECT_EQ(card.subtitle, "1 مارس، 2026 - 14 مارس، 2026");
    // The tooltip is asked for by position, so the centre of the button's rectangle stands in for
    // the mouse. On a pending export the complete action reads as processing, not as confirming.
    EXPECT_EQ(page->toolTipAt(page->buttonRect(0, HrCardAction::complete).center()), "معالجة التصدير");
    EXPECT_EQ(page->toolTipAt(page->buttonRect(0, HrCardAction::remove).center()), "حذف");
    QStringList asked;
    // Stands in for the question box and notes what it would have said. Answering false declines
    // the delete, so the export stays, and the count of one further down relies on that.
    page->setConfirm([&](QWidget*, const QString& title, const QString& text) {
        asked << title << text;
        return false;
    });
    page->activate(0, HrCardAction::remove);
    EXPECT_EQ(asked, (QStringList{"حذف تصدير الرواتب",
                                  "هل أنت متأكد أنك تريد حذف تصدير \"Fe1 Haddad\" (1 مارس، 2026 - 14 مارس، 2026)؟"}));
    test::grabToPng(page.get(), QStringLiteral("hr_payroll_exports_page_arabic"));
    // The one export went to ADP, so a search for another vendor leaves no card and brings up the
    // empty state.
    page->setValues(HrPageValues{QStringLiteral("paychex")});
    EXPECT_EQ(page->emptyTexts(), (QStringList{"لم يتم العثور على عمليات تصدير للرواتب",
                                               "صدّر بيانات الرواتب إلى مزودين خارجيين"}));

    PayrollExportDialog dialog(context(), std::nullopt);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("hrDialogTitle"))->text(), "إنشاء تصدير رواتب");
    EXPECT_EQ(dialog.actionButton()->text(), "إنشاء تصدير");
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("exportStartBetween"))->text(), "إلى");
    // The period's days with Arabic month names, read from the right; the
    // calendar that picks them names its months in Arabic too.
    dialog.startField()->setDate(QDate(2026, 3, 1));
    // The box's own text carries the right-to-left embedding (U+202B) and its end (U+202C) around
    // the date, so a comparison without these two characters would fail.
    EXPECT_EQ(dialog.startField()->text(), "\u202B1 مارس، 2026\u202C");
    EXPECT_EQ(dialog.startField()->calendarWidget()->locale().monthName(3), "مارس");
    EXPECT_EQ(dialog.cancelButton()->text(), "إلغاء");
    // No employee was chosen, so the submit stops at the field's error. The one row counted below
    // is the export created at the start of the case.
    dialog.submit();
    EXPECT_EQ(dialog.fieldError("exportEmployee"), "يرجى اختيار موظف");
    EXPECT_EQ(count("payroll_exports"), 1) << "nothing more stored";
    test::grabToPng(&dialog, QStringLiteral("hr_payroll_export_dialog_arabic"));
}

TEST_F(PayScreensArabic, PayslipsAndBenefitsReadInArabicAndSearchWhatTheyShow)
{
    const ArabicPayProgram arabic;
    // The row goes in by SQL and leaves the deductions out; the details dialog is expected to show
    // them as $0.00.
    db->connection().execute(
        "INSERT INTO payslips (id, employee_id, pay_period_start, pay_period_end, pay_date, gross_pay, net_pay, "
        "total_taxes, vendor_name, updated_at) VALUES ('p1', 'e1', ?, ?, ?, 1200.5, 1000, 100, 'PayCo', ?)",
        {D::fromLocal(2026, 2, 1), D::fromLocal(2026, 2, 28), D::fromLocal(2026, 3, 1), now});
    db->connection().execute(
        "INSERT INTO benefits_eligibility (id, employee_id, benefit_type, eligible, plan_name, employee_contribution, "
        "employer_contribution, updated_at) VALUES ('b1', 'e1', 'Dental', 1, 'Smile', 12.5, 0, ?)",
        {now});

    auto slips = open(makePayslipsPage(context()));
    ASSERT_EQ(slips->listModel()->rowCount(), 1);
    const HrCard slip = slips->listModel()->cardAt(0);
    // The middle dot has a right-to-left mark (U+200F) on each side, which keeps the separator in
    // the Arabic flow although a year's digits stand right before it.
    EXPECT_EQ(slip.subtitle, "1 فبراير، 2026 - 28 فبراير، 2026\u200F  ·  \u200Fتاريخ الدفع: 1 مارس، 2026");
    // Each amount isolated left to right: its sign stayed in the Arabic and read "1,200.50$".
    EXPECT_EQ(slip.chips, (QStringList{"إجمالي الراتب \u2066$1,200.50\u2069", "صافي الراتب \u2066$1,000.00\u2069"}));
    // The comparison above proves that the isolating characters are there; this one proves that
    // the laid out text really puts each sign before its figure.
    for (const QString& chip : slip.chips) EXPECT_TRUE(signsLeadTheirFigures(chip)) << chip.toStdString();
    // March is the pay date's month and is found. February stands in the pay period alone, which
    // the search does not match, and "mar" finds nothing because the month is shown in Arabic. The
    // name matches in any letter case.
    const std::vector<std::pair<QString, int>> searches{{"مارس", 1}, {"فبراير", 0}, {"haddad", 1}, {"mar", 0}};
    for (const auto& [search, count] : searches) {
        slips->setValues(HrPageValues{search});
        EXPECT_EQ(slips->listModel()->rowCount(), count) << search.toStdString();
    }
    // Relies on the last search above, "mar", having left the list empty; a matching search put at
    // the end of the list would break this line.
    EXPECT_EQ(slips->emptyTexts().value(0), "لم يتم العثور على قسائم رواتب");

    const auto payslip = PayslipService(context()).getEmployeePayslips("e1").at(0);
    PayslipDetailsDialog details(payslip, QStringLiteral("Fe1 Haddad"), QStringLiteral("USD"));
    EXPECT_EQ(details.windowTitle(), "Fe1 Haddad - قسيمة الراتب");
    // Compared as a whole, so the order of the rows counts as well. The amounts carry no isolating
    // characters here, unlike on the chips, since each value stands apart from its Arabic caption.
    const std::vector<std::pair<QString, QString>> rows{
        {"فترة الدفع", "1 فبراير، 2026 - 28 فبراير، 2026"}, {"تاريخ الدفع", "1 مارس، 2026"},
        {"إجمالي الراتب", "$1,200.50"}, {"الضرائب", "$100.00"}, {"الاستقطاعات", "$0.00"},
        {"صافي الراتب", "$1,000.00"}, {"المزود", "PayCo"}};
    EXPECT_EQ(details.rows(), rows);
    test::grabToPng(&details, QStringLiteral("hr_payslip_details_arabic"));

    auto benefits = open(makeBenefitsPage(context()));
    ASSERT_EQ(benefits->listModel()->rowCount(), 1);
    const HrCard benefit = benefits->listModel()->cardAt(0);
    EXPECT_EQ(benefit.title, "تأمين الأسنان");
    EXPECT_EQ(benefit.badge, "مؤهل");
    // Marks keep "Smile" in its place between the Arabic parts.
    EXPECT_EQ(benefit.subtitle,
              "الخطة: Smile\u200F  ·  \u200Fالموظف: \u2066$12.50\u2069/شهرياً • صاحب العمل: \u2066$0.00\u2069/شهرياً");
    EXPECT_TRUE(signsLeadTheirFigures(benefit.subtitle));
    // The stored type is "Dental", so this word can match only through the Arabic label in the
    // card's title.
    benefits->setValues(HrPageValues{QStringLiteral("الأسنان")});
    EXPECT_EQ(benefits->listModel()->rowCount(), 1) << "the shown label is searched";
    test::grabToPng(benefits.get(), QStringLiteral("hr_benefits_page_arabic"));
}

// The payslip's figures read in both themes and directions: the captions in
// the theme's muted colour (a fixed grey, about 2.8:1 on the dark theme),
// every value flush at the rows' end (an Arabic date went to one side, an
// amount to the other), and on an Arabic dialog the title from the right.
TEST_F(PayScreensArabic, ThePayslipsFiguresStandInOneColumnAndReadInEveryTheme)
{
    const test::KeptTheme kept;
    db->connection().execute(
        "INSERT INTO payslips (id, employee_id, pay_period_start, pay_period_end, pay_date, gross_pay, net_pay, "
        "total_taxes, vendor_name, updated_at) VALUES ('p1', 'e1', ?, ?, ?, 1200.5, 1000, 100, 'PayCo', ?)",
        {D::fromLocal(2026, 2, 1), D::fromLocal(2026, 2, 28), D::fromLocal(2026, 3, 1), now});
    const auto payslip = PayslipService(context()).getEmployeePayslips("e1").at(0);
    // The list holds the functions that give the themes, not the themes, hence the calls to
    // theme() in the body.
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme}) {
        for (const bool arabic : {false, true}) {
            SCOPED_TRACE(testing::Message() << (theme().isDark() ? "dark" : "light") << (arabic ? " ar" : " en"));
            test::applyTheme(theme());
            // Filled on the Arabic passes only, and before the dialog is built, since the texts
            // and direction are taken from the program. Declared ahead of the dialog, it outlives
            // it and then puts English back for the next pass.
            std::optional<ArabicPayProgram> program;
            if (arabic) program.emplace();
            PayslipDetailsDialog details(payslip, QStringLiteral("Omar Haddad"), QStringLiteral("USD"));
            details.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&details));
            const QImage shot = details.grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Maps a child's rectangle into the dialog's coordinates, which are the shot's pixels
            // as long as the screen has one pixel per unit.
            const auto area = [&details](QWidget* w) { return QRect(w->mapTo(&details, QPoint(0, 0)), w->size()); };
            // The ink's first and last columns in `r`.
            const auto ink = [&shot](const QRect& r) {
                // The top left pixel of `r` is taken as the background, so the label's text must
                // not reach that corner.
                const QRgb ground = shot.pixel(r.left(), r.top());
                // Both stay -1 when nothing stands out from the background, which the callers can
                // test.
                int first = -1, last = -1;
                for (int x = r.left(); x <= r.right(); ++x)
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        if (test::contrastRatio(shot.pixel(x, y), ground) > 1.5) {
                            // Columns are scanned from left to right: the first inked one is kept
                            // and the last is overwritten as the scan goes on, so ink in columns
                            // 10 to 14 gives {10, 14}.
                            if (first < 0) first = x;
                            last = x;
                            break;
                        }
                return std::pair{first, last};
            };
            // 4.5 to 1 is the usual minimum contrast for text of normal size.
            for (QLabel* caption : details.findChildren<QLabel*>(QStringLiteral("payslipCaption")))
                EXPECT_GE(test::textContrast(shot, area(caption)), 4.5) << caption->text().toStdString();
            std::set<int> ends;
            for (QLabel* value : details.findChildren<QLabel*>(QStringLiteral("payslipValue"))) {
                const auto [first, last] = ink(area(value));
                ASSERT_GE(first, 0) << value->text().toStdString();
                // The rows end at the left on an Arabic dialog and at the right on an English one.
                // Dividing by 4 groups nearby columns: 300 and 303 both give 75.
                ends.insert((arabic ? first : last) / 4);  // within a few pixels
            }
            // Two groups are allowed because one column of values can straddle a border: 303 gives
            // 75 and 304 gives 76.
            EXPECT_LE(ends.size(), 2u) << "the values end in one column";
            auto* title = details.findChild<QLabel*>(QStringLiteral("payslipTitle"));
            ASSERT_TRUE(title);
            const QRect at = area(title);
            // The label may be wider than its text, so the ink is measured, not the label's box:
            // it must begin within 16 pixels of the side where reading starts.
            const auto [first, last] = ink(at);
            if (arabic) EXPECT_GE(last, at.right() - 16) << "the Arabic title reads from the right";
            else EXPECT_LE(first, at.left() + 16);
        }
    }
}

}  // namespace
