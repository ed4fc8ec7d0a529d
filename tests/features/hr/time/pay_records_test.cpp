// The Payslips and Benefits tabs on a real file: only active employees'
// live records, grouped by last name, amounts in each employee's own code
// (else the main one) never converted, the labels, lines and searches, and
// the payslip's details.
#include "app/features/hr/models/benefits_eligibility.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/pay_records_pages.h"
#include "app/features/hr/pages/payslip_details_dialog.h"
#include "app/features/hr/services/pay_record_service.h"
#include "app/core/user_session.h"
#include "app/services/money/currency_service.h"
#include "base/sqlite/connection.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/support/screenshot.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

using D = sql::DateTime;

// Goes through QDateTime so that month ends come right: 1 March 2026 less 1 day is 28 February,
// and less 30 days is 30 January.
D daysBefore(const D& day, int days) { return D::fromQDateTime(day.toQDateTime().addDays(-days)); }

// Sets up five employees: three active, one terminated and one deleted, so that each test can
// check who is left out. The helpers write rows straight to the tables, and the pages and services
// under test read them back.
class PayRecords : public test::HrServiceFixture {
public:
    void SetUp() override
    {
        HrServiceFixture::SetUp();
        addEmployee(QStringLiteral("usd"), QStringLiteral("Bashir"));
        addEmployee(QStringLiteral("lbp"), QStringLiteral("Aoun"));
        addEmployee(QStringLiteral("none"), QStringLiteral("Chami"));
        addEmployee(QStringLiteral("gone"), QStringLiteral("Daher"), QStringLiteral("terminated"));
        addEmployee(QStringLiteral("deleted"), QStringLiteral("Eid"), QStringLiteral("active"), std::nullopt, true);
        db->connection().execute("UPDATE employees SET currency = 'USD' WHERE id = 'usd'");
        // Small letters on purpose: amounts must still read LBP. The employee called none gets no
        // currency and falls back to the main one, shown as dollars in these tests.
        db->connection().execute("UPDATE employees SET currency = 'lbp' WHERE id = 'lbp'");
    }
    // The pay period is worked out from the pay date, from 30 days before it to the day before.
    // Taxes are 100 in each row and deductions are not given, so a test that needs other figures
    // updates the row afterwards.
    void addPayslip(const QString& id, const QString& employee, const D& payDate, double gross, double net,
                    const std::optional<QString>& vendor = std::nullopt, bool deleted = false)
    {
        db->connection().execute(
            "INSERT INTO payslips (id, employee_id, pay_period_start, pay_period_end, pay_date, gross_pay, net_pay, "
            "total_taxes, vendor_name, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, 100, ?, ?, ?)",
            {id, employee, daysBefore(payDate, 30), daysBefore(payDate, 1), payDate, gross, net,
             vendor ? sql::SqlValue(*vendor) : sql::SqlValue(), now, deleted ? sql::SqlValue(now) : sql::SqlValue()});
    }
    // A missing plan is stored as null, and the card then shows no plan text.
    void addBenefit(const QString& id, const QString& employee, const QString& type, double mine, double theirs,
                    bool eligible = true, const std::optional<QString>& plan = std::nullopt)
    {
        db->connection().execute(
            "INSERT INTO benefits_eligibility (id, employee_id, benefit_type, eligible, plan_name, "
            "employee_contribution, employer_contribution, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {id, employee, type, eligible, plan ? sql::SqlValue(*plan) : sql::SqlValue(), mine, theirs, now});
    }
    // Takes ownership of the page, shows it at a fixed size and waits up to 30 seconds for its
    // loading to end, as rows are not there at once. A timeout is reported as a failure, but the
    // page is still returned.
    std::unique_ptr<HrRecordPage> open(HrRecordPage* made)
    {
        std::unique_ptr<HrRecordPage> page(made);
        page->resize(900, 520);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 30000));
        return page;
    }
    // Flattens each card to one line of title, subtitle, chips and badge, so a whole page compares
    // as a list, order included. An empty part stays as an empty place: a payslip has no badge, so
    // its line ends with a bar.
    static QStringList lines(const HrRecordPage& page)
    {
        QStringList out;
        for (int i = 0; i < page.listModel()->rowCount(); ++i) {
            const auto card = page.listModel()->cardAt(i);
            out << (QStringList{card.title, card.subtitle} + card.chips + QStringList{card.badge}).join(" | ");
        }
        return out;
    }
};

// Of the seven payslips four are shown: x1 is itself deleted, g1 belongs to a terminated employee
// and d1 to a deleted one. Aoun, Bashir and Chami come by last name, and Bashir's March payslip
// comes before February's although it was added later.
TEST_F(PayRecords, PayslipsOfActiveEmployeesInTheirOwnCurrency)
{
    addPayslip("u1", "usd", D::fromLocal(2026, 2, 1), 1234.5, 1000);
    addPayslip("u2", "usd", D::fromLocal(2026, 3, 1), 1300, 1100, QStringLiteral("PayCo"));
    addPayslip("l1", "lbp", D::fromLocal(2026, 3, 1), 50000000, 45000000);
    addPayslip("n1", "none", D::fromLocal(2026, 3, 1), -5, 0);
    addPayslip("x1", "usd", D::fromLocal(2026, 1, 1), 1, 1, std::nullopt, true);
    addPayslip("g1", "gone", D::fromLocal(2026, 3, 1), 9, 9);
    addPayslip("d1", "deleted", D::fromLocal(2026, 3, 1), 9, 9);
    auto page = open(makePayslipsPage(context()));
    EXPECT_EQ(lines(*page),
              (QStringList{
                  "Flbp Aoun | Jan 30, 2026 - Feb 28, 2026  ·  Pay Date: Mar 01, 2026 | Gross Pay 50,000,000 LBP | "
                  "Net Pay 45,000,000 LBP | ",
                  "Fusd Bashir | Jan 30, 2026 - Feb 28, 2026  ·  Pay Date: Mar 01, 2026 | Gross Pay $1,300.00 | "
                  "Net Pay $1,100.00 | ",
                  "Fusd Bashir | Jan 02, 2026 - Jan 31, 2026  ·  Pay Date: Feb 01, 2026 | Gross Pay $1,234.50 | "
                  "Net Pay $1,000.00 | ",
                  "Fnone Chami | Jan 30, 2026 - Feb 28, 2026  ·  Pay Date: Mar 01, 2026 | Gross Pay -$5.00 | "
                  "Net Pay $0.00 | ",
              }));
    test::grabToPng(page.get(), QStringLiteral("hr_payslips_page"));
    // Searches match what the card shows, whatever the case: "feb 01" finds the one payslip paid
    // on that day. Daher finds nothing, as a terminated employee's payslip is not listed.
    const std::vector<std::pair<QString, int>> searches{{"bashir", 2}, {"feb 01", 1}, {"2026", 4}, {"daher", 0}};
    for (const auto& [search, count] : searches) {
        page->setValues(HrPageValues{search});
        EXPECT_EQ(page->listModel()->rowCount(), count) << search.toStdString();
    }
    EXPECT_EQ(page->emptyTexts().value(0), "No payslips found");

    const auto slips = PayslipService(context()).getEmployeePayslips(QStringLiteral("usd"));
    // The deleted x1 is left out here too. The newest comes first, so slips[0] is the March one
    // with a vendor and slips[1] the February one without.
    ASSERT_EQ(slips.size(), 2u);
    PayslipDetailsDialog withVendor(slips[0], QStringLiteral("Fusd Bashir"), QStringLiteral("USD"));
    EXPECT_EQ(withVendor.windowTitle(), "Fusd Bashir - Payslip");
    // Taxes are the fixed 100 of addPayslip(), and deductions that were never set read as zero.
    const std::vector<std::pair<QString, QString>> expected{
        {"Pay Period", "Jan 30, 2026 - Feb 28, 2026"}, {"Pay Date", "Mar 01, 2026"}, {"Gross Pay", "$1,300.00"},
        {"Taxes", "$100.00"}, {"Deductions", "$0.00"}, {"Net Pay", "$1,100.00"}, {"Vendor", "PayCo"}};
    EXPECT_EQ(withVendor.rows(), expected);
    test::grabToPng(&withVendor, QStringLiteral("hr_payslip_details"));
    PayslipDetailsDialog withoutVendor(slips[1], QStringLiteral("Fusd Bashir"), QStringLiteral("USD"));
    EXPECT_EQ(withoutVendor.rows().size(), 6u) << "no vendor row";
}

// A name or a vendor with tags in it reads as typed: the details drew it as
// markup (bold, or an image fetched from where the tag pointed).
TEST_F(PayRecords, PayslipDetailsShowNamesAsTyped)
{
    addPayslip("u1", "usd", D::fromLocal(2026, 2, 1), 10, 9, QStringLiteral("<b>PayCo</b>"));
    const auto slips = PayslipService(context()).getEmployeePayslips(QStringLiteral("usd"));
    ASSERT_EQ(slips.size(), 1u);
    PayslipDetailsDialog details(slips[0], QStringLiteral("<img src=\"x.png\">Sam"), QStringLiteral("USD"));
    // Counts the labels checked. Without it the loop would pass even if no label held the tags.
    int marked = 0;
    for (const auto* label : details.findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1Char('<'))) continue;
        ++marked;
        // A QLabel left on its default format guesses from the text whether it is markup, so the
        // format must be set to plain.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    EXPECT_EQ(marked, 2) << "the title and the vendor";
}

// A payslip reads what was paid, to the currency's places: the till's cash
// step (1,000 LBP, or a dollar step of 0.05) rounded a paid 2,345,500 LBP to
// 2,346,000, so gross less taxes and deductions no longer came to the net.
TEST_F(PayRecords, PayslipFiguresAreThePaidAmountsNotTheTillsCashStep)
{
    // A business whose till rounds dollars to 0.05 and pounds to 1,000.
    UserSession::begin(QStringLiteral("payroll"));
    // Ends the session however the test is left, also when an ASSERT returns early, so the next
    // test does not run signed in.
    const auto signOut = qScopeGuard([] { UserSession::end(); });
    CurrencyService::setRounding(2, 0.05, 0, 1000);
    addPayslip("l1", "lbp", D::fromLocal(2026, 3, 1), 2345500, 2125000);
    // The figures add up exactly: 2,345,500 - 120,250 - 100,250 = 2,125,000. Rounding any of them
    // to 1,000 would show.
    db->connection().execute("UPDATE payslips SET total_taxes = 120250, total_deductions = 100250 WHERE id = 'l1'");
    // On a 0.05 step 1,234.57 would read 1,234.55. To two places it stays as it is, and the half
    // cent in 1000.005 goes up to 1,000.01.
    addPayslip("u1", "usd", D::fromLocal(2026, 3, 1), 1234.57, 1000.005);
    addBenefit("b1", "usd", "dental", 12.34, 0.005);
    const struct {
        const char* employee;
        const char* code;
        std::vector<std::pair<QString, QString>> rows;
    } cases[] = {
        {"lbp", "LBP", {{"Gross Pay", "2,345,500 LBP"}, {"Taxes", "120,250 LBP"}, {"Deductions", "100,250 LBP"},
                        {"Net Pay", "2,125,000 LBP"}}},
        {"usd", "USD", {{"Gross Pay", "$1,234.57"}, {"Taxes", "$100.00"}, {"Deductions", "$0.00"}, {"Net Pay", "$1,000.01"}}},
    };
    for (const auto& c : cases) {
        const auto slips = PayslipService(context()).getEmployeePayslips(QString::fromLatin1(c.employee));
        ASSERT_EQ(slips.size(), 1u) << c.employee;
        PayslipDetailsDialog details(slips[0], QStringLiteral("Sam"), QString::fromLatin1(c.code));
        const auto rows = details.rows();
        // Skips the pay period and the pay date and compares the four money rows after them. These
        // payslips have no vendor, so the sixth row is the last.
        EXPECT_EQ(std::vector(rows.begin() + 2, rows.begin() + 6), c.rows) << c.employee;
    }
    auto benefits = open(makeBenefitsPage(context()));
    // Benefits follow the same rule: 12.34 is not moved to 12.35, and 0.005 reads as one cent.
    EXPECT_EQ(lines(*benefits), (QStringList{"Dental Insurance | Employee: $12.34/mo • Employer: $0.01/mo | Eligible"}));
}

// Net pay stands out in the success colour; the gross beside it is neutral
// (both were green). The green words sit in the net chip alone.
TEST_F(PayRecords, OnlyTheNetPayChipIsGreen)
{
    addPayslip("u1", "usd", D::fromLocal(2026, 3, 1), 1300, 1100);
    auto page = open(makePayslipsPage(context()));
    ASSERT_EQ(page->listModel()->rowCount(), 1);
    const QRect card = page->cardRect(0);
    // Grabs the first card alone. The fixed format has no transparency, so the colours read below
    // are the ones drawn.
    const QImage shot = page->listView()->viewport()->grab(card).toImage().convertToFormat(QImage::Format_RGB32);
    // -1 means no green pixel found yet, which the ASSERT after the loop relies on.
    int left = -1, right = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            // Green must lead both other colours by 60. White, grey and black have equal parts and
            // give 0, so neutral text and background are passed over.
            if (p.green() - std::max(p.red(), p.blue()) < 60) continue;  // clearly green ink
            if (left < 0 || x < left) left = x;
            right = std::max(right, x);
        }
    ASSERT_GE(left, 0) << "the net pay is green";
    // The width of the net pay text plus 20 pixels for the room around it in the chip. A green
    // gross pay beside it would stretch the span from left to right beyond this.
    const int net = page->fontMetrics().horizontalAdvance(QStringLiteral("Net Pay $1,100.00")) + 20;
    EXPECT_LE(right - left, net) << "green beyond the net pay's chip";
}

TEST_F(PayRecords, ADownloadButtonOnlyWhereTheVendorSentADocument)
{
    // Latest payment first: the rows come in this order.
    const std::vector<std::pair<std::optional<QString>, bool>> cases{
        {std::nullopt, false}, {QString(""), true}, {QString("https://pay.example/slip.pdf"), true}};
    for (int i = 0; i < int(cases.size()); ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        // Pay dates go back a month at a time, June, May, April, so with the latest first, row
        // number and case number are the same.
        addPayslip(id, "usd", D::fromLocal(2026, 6 - i, 1), 10, 9);
        if (cases[i].first)
            db->connection().execute("UPDATE payslips SET pdf_url = ? WHERE id = ?", {*cases[i].first, id});
    }
    auto page = open(makePayslipsPage(context()));
    // Connected before any button is used, since a spy records just the signals sent after it was
    // made.
    QSignalSpy messages(page.get(), &HrRecordPage::messageRequested);
    ASSERT_EQ(page->listModel()->rowCount(), int(cases.size()));
    for (int row = 0; row < int(cases.size()); ++row) {
        // canComplete is what gives a card its download button here, and it follows whether
        // pdf_url is set or null.
        EXPECT_EQ(page->listModel()->cardAt(row).canComplete, cases[row].second) << row;
        if (cases[row].second)
            EXPECT_EQ(page->toolTipAt(page->buttonRect(row, HrCardAction::complete).center()), "Download");
    }
    // Read only: no edit button; a tap still opens the figures.
    EXPECT_TRUE(page->buttonRect(0, HrCardAction::edit).isNull());
    // Calls the action directly, without a click, so the page itself must refuse it for a payslip
    // that has no document.
    page->activate(0, HrCardAction::complete);
    EXPECT_EQ(messages.count(), 0) << "no document, no button";
    // The third payslip has a document, so this is the one call that sends a message.
    page->activate(2, HrCardAction::complete);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Download payslip - Coming soon");
}

TEST_F(PayRecords, BenefitsLabelsLinesAndSearch)
{
    // Types are matched whatever their case, and one that is not known, like gym_pass, is shown as
    // it is stored.
    const std::vector<std::pair<const char*, const char*>> labels{
        {"DENTAL", "Dental Insurance"}, {"health_insurance", "Health Insurance"}, {"Vision", "Vision Insurance"},
        {"retirement_401k", "401(k) Retirement"}, {"life_insurance", "Life Insurance"},
        {"disability", "Disability Insurance"}, {"gym_pass", "gym_pass"}};
    for (const auto& [type, label] : labels) EXPECT_EQ(BenefitsEligibility::typeLabel(type), label) << type;

    addBenefit("b1", "usd", "health_insurance", 12.5, 0, true, QStringLiteral("Gold"));
    // Not eligible, with no plan and no contributions: the card keeps an empty subtitle, which is
    // the gap between the two bars in the expected line.
    addBenefit("b2", "usd", "DENTAL", 0, 0, false);
    addBenefit("b3", "lbp", "gym_pass", 500000, 0);
    addBenefit("b4", "gone", "vision", 1, 1);
    auto page = open(makeBenefitsPage(context()));
    // Aoun's benefit comes before Bashir's two, by last name, though the cards carry no name. The
    // terminated employee's vision benefit is missing.
    EXPECT_EQ(lines(*page), (QStringList{"gym_pass | Employee: 500,000 LBP/mo • Employer: 0 LBP/mo | Eligible",
                                         "Dental Insurance |  | Not Eligible",
                                         "Health Insurance | Plan: Gold  ·  Employee: $12.50/mo • Employer: $0.00/mo | "
                                         "Eligible"}));
    test::grabToPng(page.get(), QStringLiteral("hr_benefits_page"));
    // The search looks at the label and not the stored type: "health" finds the card,
    // "health_insurance" does not, while gym_pass is its own label. It also covers the plan and
    // the employee's name, so "aoun" finds a card that does not show it.
    const std::vector<std::pair<QString, int>> searches{
        {"health", 1}, {"health_insurance", 0}, {"gym_pass", 1}, {"gold", 1}, {"aoun", 1}, {"vision", 0}};
    for (const auto& [search, count] : searches) {
        page->setValues(HrPageValues{search});
        EXPECT_EQ(page->listModel()->rowCount(), count) << search.toStdString();
    }
}

}  // namespace
