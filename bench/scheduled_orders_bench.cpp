// The scheduled orders page on 5,000 orders: the first load (rows read and
// converted, as the page's worker does) against reading the rows bare, and a
// filter change of the list's rows against std::stable_sort plus a copy.
#include "app/data/app_database.h"
#include "app/data/queries/planning_queries.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/contacts_tables.h"
#include "app/features/calendar/pages/scheduled_orders_proxy.h"
#include "app/features/pos/services/calendar_service.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace orvo;

namespace {

constexpr int kOrders = 5000;

// The directory is declared before the database, so on destruction the database goes first and its
// file is no longer held when the directory is removed.
struct OrdersFixture {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;

    OrdersFixture()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_bench.db")));
        sql::Transaction tx(db->connection());
        for (int c = 0; c < 300; ++c)
            db->contacts().insert(db::ContactsCompanion::insert(QStringLiteral("c-%1").arg(c), QStringLiteral("Customer %1").arg(c)));
        const QDateTime start = QDateTime::currentDateTime().addDays(-20);
        // Orders are ten minutes apart, so 5,000 of them span about 34.7 days: from 20 days ago to
        // nearly 15 days ahead.
        for (int i = 0; i < kOrders; ++i) {
            auto row = db::OrderEventsCompanion::insert(
                QStringLiteral("POS Order #%1 - Customer %2").arg(i).arg(i % 300), sql::DateTime::fromQDateTime(start.addSecs(i * 600)),
                20.0 + i % 50,
                QStringLiteral(R"([{"productName":"tea","quantity":2,"unitPrice":4.5,"lineTotal":9,"discountPercent":10,)"
                               R"("productBarcode":"T-1","notes":null},{"productName":"cake","quantity":1,"unitPrice":12,)"
                               R"("lineTotal":12,"discountPercent":null,"productBarcode":"","notes":"no nuts"}])"));
            row.customerName = std::optional<QString>(QStringLiteral("Customer %1").arg(i % 300));
            row.customerId = std::optional<QString>(QStringLiteral("c-%1").arg(i % 300));
            row.details = std::optional<QString>(
                QStringLiteral(R"({"description":"POS Order scheduled for later completion","customer":{"id":"c","name":"n",)"
                               R"("position":null,"phoneNumber":"+961 3 000 000","address":"Beirut"}})"));
            // The two flags overlap: 1,250 orders are completed, 556 cancelled and 139 both, which
            // leaves 3,333 with neither.
            row.isCompleted = i % 4 == 0;
            row.isCancelled = i % 9 == 0;
            PlanningQueries(*db).addOrderEvent(row);
        }
        tx.commit();
    }
};

// Built on the first call, which each benchmark makes before its timed loop.
OrdersFixture& fixture()
{
    static OrdersFixture f;
    return f;
}

// Opens the file anew in each iteration, as does the bare benchmark below, so the difference
// between the two is the conversion to OrderEvent plus filling the proxy.
void BM_FirstLoadConverted(benchmark::State& state)
{
    const QString path = fixture().db->connection().path();
    for (auto _ : state) {
        auto worker = AppDatabase::open(path);
        auto orders = CalendarService(*worker).getAllOrderEvents();
        ScheduledOrdersProxy proxy;
        proxy.setOrders(std::move(orders));
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_FirstLoadConverted)->Unit(benchmark::kMillisecond);

void BM_FirstLoadBareRows(benchmark::State& state)
{
    const QString path = fixture().db->connection().path();
    for (auto _ : state) {
        auto worker = AppDatabase::open(path);
        auto rows = PlanningQueries(*worker).getAllOrderEvents();
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_FirstLoadBareRows)->Unit(benchmark::kMillisecond);

// The key flips on every pass, so each iteration changes the filter and the reported time averages
// the two directions. Loading the orders happens once, outside the timing.
void BM_FilterChange(benchmark::State& state)
{
    ScheduledOrdersProxy proxy;
    proxy.setOrders(CalendarService(*fixture().db).getAllOrderEvents());
    bool all = false;
    for (auto _ : state) {
        all = !all;
        proxy.setStatusKey(all ? QStringLiteral("all") : QStringLiteral("open"));
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond);

// The copy is made inside the loop so that each sort starts from the order in which the service
// returned the rows, not from the result of the last sort.
void BM_StableSortAndCopy(benchmark::State& state)
{
    const std::vector<OrderEvent> orders = CalendarService(*fixture().db).getAllOrderEvents();
    for (auto _ : state) {
        std::vector<OrderEvent> copy = orders;
        std::stable_sort(copy.begin(), copy.end(), [](const OrderEvent& a, const OrderEvent& b) { return a.dateTime < b.dateTime; });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_StableSortAndCopy)->Unit(benchmark::kMillisecond);

}  // namespace

// The generated main() creates no QCoreApplication, so a benchmark added here that needs an event
// loop would need a main() of its own.
BENCHMARK_MAIN();
