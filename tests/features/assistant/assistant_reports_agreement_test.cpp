// The assistant's sales and best seller are Reports' figures: over one file,
// for today, this week and this month, the assistant's answer equals what the
// reports screen computes for the same quick range with the same week start
// (paid sales before tax, less refunds; unpaid, cancelled, quotations and
// purchases left out; another currency brought to dollars at its own rate).
#include "app/features/assistant/services/sales_query_provider.h"
#include "app/features/reports/services/report_week.h"
#include "app/features/reports/services/sales_report_service.h"
#include "app/features/reports/widgets/report_date_range.h"
#include "tests/features/assistant/assistant_fixture.h"

#include <QTest>

namespace orvo {
namespace {

using Question = SalesQueryProvider::Question;

class AssistantReportsAgreementTest : public test::AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        addContact({"maya", "Maya"});
    }
    static void line(qint64 document, const char* product, qint64 quantity, double price)
    {
        auto row = db::InvoiceLinesCompanion::insert(document, quantity, price, 0, double(quantity) * price);
        row.productName = QString::fromUtf8(product);
        (void)db().invoiceLines().insert(row);
    }
    static qint64 sale(const QDateTime& at, std::vector<std::tuple<const char*, qint64, double>> lines,
                       const QString& type = QStringLiteral("posOrder"), const QString& status = QStringLiteral("paid"),
                       const QString& currency = QStringLiteral("USD"), double rate = 1)
    {
        double total = 0;
        for (const auto& [name, quantity, price] : lines) total += double(quantity) * price;
        DocumentSpec spec{"maya", total, at, type, status, currency, rate, status == QLatin1String("paid") ? total : 0};
        const qint64 id = addDocument(spec);
        for (const auto& [name, quantity, price] : lines) line(id, name, quantity, price);
        return id;
    }
    // What the reports screen shows for a quick range: its revenue and its first top product.
    static std::pair<double, QString> reports(QuickRange range, Qt::DayOfWeek firstDay)
    {
        const DayRange days = ReportDateRange::quickRange(range, kNow.date(), firstDay);
        SalesReportFilters filters;
        filters.startDate = QDateTime(days.first, QTime(0, 0));
        filters.endDate = QDateTime(days.second, QTime(0, 0));
        const auto data = reportData(filters);
        if (!data) return {};
        return {data->metrics.totalRevenue, data->topProducts.empty() ? QString() : data->topProducts.front().productName};
    }
    // Everything the reports screen computes for `filters`, paid and not cancelled.
    static std::optional<AllReportData> reportData(SalesReportFilters filters)
    {
        filters.includeCancelledOrders = false;
        filters.includeUnpaidOrders = false;
        auto future = SalesReportService::getAllReportData(filters);
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
        const auto outcome = future.result();
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        if (!outcome.ok()) return std::nullopt;
        return *outcome.value;
    }
};

TEST_F(AssistantReportsAgreementTest, SalesAndBestSellerEqualReportsForEachNamedPeriod)
{
    const QDate today = kNow.date();  // Wednesday 18 June 2025
    // Today: Croissant sells more units, Notebook more money.
    sale(QDateTime(today, QTime(9, 0)), {{"Croissant", 8, 1.5}});
    sale(QDateTime(today, QTime(10, 0)), {{"Notebook", 2, 9.0}});
    const qint64 returned = sale(QDateTime(today, QTime(10, 30)), {{"Notebook", 1, 9.0}});
    sale(QDateTime(today, QTime(11, 0)), {{"Notebook", 1, 9.0}}, QStringLiteral("salesReturn"));
    (void)returned;
    sale(QDateTime(today, QTime(12, 0)), {{"Jam", 50, 2.0}}, QStringLiteral("posOrder"), QStringLiteral("unpaid"));
    sale(QDateTime(today, QTime(12, 0)), {{"Jam", 50, 2.0}}, QStringLiteral("salesOrder_CANCELLED"));
    sale(QDateTime(today, QTime(12, 0)), {{"Jam", 50, 2.0}}, QStringLiteral("quotation"));
    // Sunday 15 June: in a week from Sunday, not in one from Monday.
    sale(QDateTime(today.addDays(-3), QTime(16, 0)), {{"Tea", 30, 1.0}});
    // Earlier this month, in another currency.
    sale(QDateTime(QDate(2025, 6, 2), QTime(9, 0)), {{"Cake", 2, 895000}}, QStringLiteral("salesOrder"),
         QStringLiteral("paid"), QStringLiteral("LBP"), 89500);
    // Last month: in none of them.
    sale(QDateTime(QDate(2025, 5, 31), QTime(9, 0)), {{"Tea", 100, 1.0}});

    const struct Case {
        const char* label;
        Question sales;
        Question best;
        QuickRange range;
        Qt::DayOfWeek firstDay;
    } cases[] = {
        {"today", Question::salesToday, Question::topProductsToday, QuickRange::today, Qt::Sunday},
        {"this week from Sunday", Question::salesThisWeek, Question::topProductsThisWeek, QuickRange::thisWeek, Qt::Sunday},
        {"this week from Monday", Question::salesThisWeek, Question::topProductsThisWeek, QuickRange::thisWeek, Qt::Monday},
        {"this week from Saturday", Question::salesThisWeek, Question::topProductsThisWeek, QuickRange::thisWeek,
         Qt::Saturday},
        {"this month", Question::salesThisMonth, Question::topProducts, QuickRange::thisMonth, Qt::Sunday},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SearchContext asked = context();
        asked.firstDayOfWeek = c.firstDay;
        const auto [revenue, best] = reports(c.range, c.firstDay);
        EXPECT_EQ(SalesQueryProvider::answer(c.sales, asked).title, QueryResult::formatValue(revenue, QStringLiteral("USD")));
        const QueryResult sellers = SalesQueryProvider::answer(c.best, asked);
        ASSERT_FALSE(sellers.items.empty());
        EXPECT_EQ(sellers.items.front().title, best);
    }
    // The two rules differ where they should: Sunday's tea is in one week and not the other.
    EXPECT_NE(reports(QuickRange::thisWeek, Qt::Sunday).first, reports(QuickRange::thisWeek, Qt::Monday).first);
    // The cake's 1,790,000 LBP is 20 USD: the month's best seller is the tea's 30 USD.
    EXPECT_EQ(reports(QuickRange::thisMonth, Qt::Sunday).second, QStringLiteral("Tea"));
    // The program's languages pick the reports' own first day.
    EXPECT_EQ(ReportWeek::firstDay(QStringLiteral("en")), QLocale(QStringLiteral("en")).firstDayOfWeek());
    // "best seller" is understood, and the answer names its days.
    const auto question = SalesQueryProvider::questionFor(QStringLiteral("best seller"));
    ASSERT_TRUE(question);
    EXPECT_EQ(SalesQueryProvider::answer(*question, context()).title, "Best sellers this month (2025-06-01 to 2025-06-18)");
}

TEST_F(AssistantReportsAgreementTest, TopCustomersAreReportsTopCustomersOverEveryDay)
{
    addContact({"omar", "Omar"});
    addContact({"lina", "Lina"});
    const QDate today = kNow.date();
    // Maya buys most but brings it all back; Omar's big order is unpaid.
    sale(QDateTime(today, QTime(9, 0)), {{"Notebook", 10, 9.0}});
    sale(QDateTime(today, QTime(10, 0)), {{"Notebook", 10, 9.0}}, QStringLiteral("salesReturn"));
    auto omar = [](double total, const QString& status, const QDateTime& at) {
        return DocumentSpec{"omar", total, at, QStringLiteral("posOrder"), status, QStringLiteral("USD"), 1,
                            status == QLatin1String("paid") ? total : 0};
    };
    addDocument(omar(200, QStringLiteral("unpaid"), QDateTime(today, QTime(11, 0))));
    addDocument(omar(30, QStringLiteral("paid"), QDateTime(QDate(2023, 2, 1), QTime(11, 0))));
    addDocument({"lina", 40, QDateTime(QDate(2024, 12, 31), QTime(23, 0)), QStringLiteral("salesOrder"),
                 QStringLiteral("paid"), QStringLiteral("USD"), 1, 40});

    const auto everyDay = reportData(SalesReportFilters{});
    ASSERT_TRUE(everyDay);
    QStringList shownByReports;
    for (const auto& c : everyDay->topCustomers) {
        shownByReports << c.customer.name + QStringLiteral(" $") + QString::number(c.totalSpent, 'f', 2);
    }
    QStringList answered;
    for (const auto& item : SalesQueryProvider::answer(Question::topCustomers, context()).items) {
        answered << item.title + QLatin1Char(' ') + item.value;
    }
    EXPECT_EQ(answered, shownByReports.mid(0, 5));
    EXPECT_EQ(answered.value(0), "Lina $40.00");
}

}  // namespace
}  // namespace orvo
