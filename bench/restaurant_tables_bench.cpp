// The tables screen's reload on the UI thread (10 floors, 50 sections, 500
// tables, 5,000 table orders of which 500 are open) through its controller,
// against bare sqlite3 reading the same rows in one transaction. The aim is
// at most twice the bare read and under 16 ms.
#include "app/data/app_database.h"
#include "app/features/restaurant/services/restaurant_table_settings_service.h"
#include "app/features/restaurant/services/tables_management_controller.h"
#include "bench/bare_sqlite.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

// Fills a throwaway database on the first call of restaurant() and shares it between the
// benchmarks. Three of them go through the program's own classes: the whole reload, its database
// part and its option reads. The last opens a second, read-only connection on the same file and
// steps plain statements. The fill also points QSettings at the temporary folder, so a benchmark
// that reads options calls restaurant() first even though it needs no rows. Members are destroyed
// in reverse order, so the database closes before its folder is removed.
struct Restaurant {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<AppDatabase> db;

    Restaurant()
    {
        // Both calls come before the benchmarks make their settings objects, since setPath does
        // not affect a QSettings that already exists.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        path = dir.filePath(QStringLiteral("bench.db"));
        db = AppDatabase::open(path);
        auto& c = db->connection();
        c.exec("PRAGMA foreign_keys = OFF");
        c.exec("BEGIN");
        for (int f = 0; f < 10; ++f) {
            c.execute("INSERT INTO floors (id, name, display_order, updated_at) VALUES (?, ?, ?, 0)",
                      {QStringLiteral("f%1").arg(f), QStringLiteral("Floor %1").arg(f), f});
        }
        for (int s = 0; s < 50; ++s) {
            c.execute("INSERT INTO sections (id, floor_id, name, display_order, updated_at) VALUES (?, ?, ?, ?, 0)",
                      {QStringLiteral("s%1").arg(s), QStringLiteral("f%1").arg(s / 5), QStringLiteral("Section %1").arg(s),
                       s % 5});
        }
        // Ten tables a section, six to a row: table 7 gets x = 40 + 1 * 160 = 200 and y = 40 + 1 *
        // 140 = 180.
        for (int t = 0; t < 500; ++t) {
            c.execute("INSERT INTO restaurant_tables (id, section_id, name, capacity, position_x, position_y, status, "
                      "updated_at) VALUES (?, ?, ?, 4, ?, ?, 'available', 0)",
                      {QStringLiteral("t%1").arg(t), QStringLiteral("s%1").arg(t / 10), QStringLiteral("T%1").arg(t),
                       40 + (t % 6) * 160, 40 + (t % 10 / 6) * 140});
        }
        // 5,000 orders: 4,000 withdrawn, 500 on paid documents, 500 open.
        for (int o = 0; o < 5000; ++o) {
            // Orders 4500 to 4999 are neither withdrawn nor paid, and o % 500 puts one of them on
            // each table. That is the 500 checked after the reload.
            const bool paid = o >= 4000 && o < 4500;
            c.execute("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, payment_status) "
                      "VALUES (?, 0, 'walk-in', 10, 0, 10, ?)",
                      {o + 1, paid ? "paid" : "unpaid"});
            c.execute("INSERT INTO table_orders (id, table_id, invoice_id, updated_at, deleted_at) "
                      "VALUES (?, ?, ?, ?, ?)",
                      {QStringLiteral("o%1").arg(o), QStringLiteral("t%1").arg(o % 500), o + 1, o,
                       o < 4000 ? sql::SqlValue(qint64(1)) : sql::SqlValue()});
        }
        c.exec("COMMIT");
        c.exec("PRAGMA foreign_keys = ON");
    }
};

Restaurant& restaurant()
{
    static Restaurant r;
    return r;
}

void BM_TablesScreenReload(benchmark::State& state)
{
    Restaurant& r = restaurant();
    TablesSelection selection;
    const RestaurantTableSettingsService settings;
    TablesManagementController controller(*r.db, selection, settings);
    for (auto _ : state) {
        controller.load();
        benchmark::DoNotOptimize(controller.plan().openOrderByTable.size());
    }
    if (controller.plan().openOrderByTable.size() != 500) state.SkipWithError("expected 500 open orders");
}
BENCHMARK(BM_TablesScreenReload)->Unit(benchmark::kMillisecond);

// The database part of the reload alone, without the two option reads.
void BM_FloorPlanRead(benchmark::State& state)
{
    Restaurant& r = restaurant();
    // The service is a temporary made in each pass, so its construction is timed with the read.
    for (auto _ : state) benchmark::DoNotOptimize(RestaurantTablesService(*r.db).loadFloorPlan().tableCount);
}
BENCHMARK(BM_FloorPlanRead)->Unit(benchmark::kMillisecond);

// The two options the reload reads from the preference store.
void BM_ScreenOptionsRead(benchmark::State& state)
{
    restaurant();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RestaurantTableSettingsService().getScreenOptions().showTimeElapsed);
    }
}
BENCHMARK(BM_ScreenOptionsRead)->Unit(benchmark::kMillisecond);

// Touches each column of each row, so that the bare side pays for fetching values too. The type is
// asked before the value, because a conversion would leave sqlite3_column_type undefined. A NULL
// takes the integer branch and reads as 0. Any result but SQLITE_ROW ends the loop.
int readAll(sqlite3_stmt* st)
{
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            if (sqlite3_column_type(st, i) == SQLITE_TEXT) benchmark::DoNotOptimize(sqlite3_column_text(st, i));
            else benchmark::DoNotOptimize(sqlite3_column_int64(st, i));
        }
        ++rows;
    }
    sqlite3_reset(st);
    return rows;
}

// The statements are prepared once, so the loop times stepping and not SQL parsing. The fill gives
// them 10 + 50 + 500 + 500 = 1,060 rows. The LEFT JOIN keeps an order whose invoice is missing, as
// its payment_status is then NULL.
void BM_BareSqliteSameRows(benchmark::State& state)
{
    Restaurant& r = restaurant();
    sqlite3* db = nullptr;
    sqlite3_open_v2(r.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The columns and rows the screen reads.
    sqlite3_stmt* statements[] = {
        bench::prepare(db, "SELECT id, name, display_order FROM floors WHERE deleted_at IS NULL ORDER BY display_order"),
        bench::prepare(db, "SELECT id, floor_id, name, display_order FROM sections WHERE deleted_at IS NULL "
                           "ORDER BY display_order"),
        bench::prepare(db, "SELECT id, section_id, name, capacity, shape, position_x, position_y, status "
                           "FROM restaurant_tables WHERE deleted_at IS NULL ORDER BY name"),
        bench::prepare(db, "SELECT o.id, o.table_id, o.invoice_id, o.updated_at FROM table_orders o "
                           "LEFT JOIN invoices i ON i.id = o.invoice_id WHERE o.deleted_at IS NULL "
                           "AND (i.payment_status IS NULL OR i.payment_status <> 'paid') ORDER BY o.updated_at, o.id"),
    };
    for (auto _ : state) {
        // One transaction lets the four reads see the same snapshot and take the read lock once.
        bench::exec(db, "BEGIN");
        int rows = 0;
        for (sqlite3_stmt* st : statements) rows += readAll(st);
        bench::exec(db, "COMMIT");
        benchmark::DoNotOptimize(rows);
    }
    // sqlite3_close refuses with SQLITE_BUSY while a statement is left, so they are finalized
    // first.
    for (sqlite3_stmt* st : statements) sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteSameRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
