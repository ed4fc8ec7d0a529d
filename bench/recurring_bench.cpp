// Subscriptions on a business file of 5,000 subscriptions, 20,000 contacts and
// 100,000 documents: the due count behind the point-of-sale badge (one query;
// the aim is under 20 ms) and the joined read of every subscription with its
// customer, product, plan and student, each against the bare SQLite C API
// running the same statement over the same rows (the aim: at most twice that).
#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "bench/quiet_sync_triggers.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "base/sqlite/transaction.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/features/recurring/services/subscription_rows.h"
#include "app/features/recurring/services/subscription_service.h"
#include "app/services/money/money_settings_loader.h"
#include "bench/bare_sqlite.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvo;

namespace {

// Times two reads of subscriptions, once through SubscriptionService and once as plain prepared
// statements. Both sides share one database file, built on first use: the service goes through
// AppDatabase, the plain side through a second, read-only connection opened after the rows are
// committed. Each benchmark fetches the file before its timed loop, so building it is not counted.
// The due and rows counters let a reader check that both sides of a pair found the same number.
constexpr int kSubscriptions = 5'000;
// Subscription i belongs to contact i * 4, so this must stay at least four times kSubscriptions;
// the last one, 4,999, uses c19996.
constexpr int kContacts = 20'000;
constexpr int kDocuments = 100'000;
constexpr int kServices = 200;

// Keep dir first: members are destroyed in reverse order, so the database closes before the folder
// holding it is removed.
struct RecurringBenchFile {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    bench::QuietSyncTriggers sync;
    sqlite3* bare = nullptr;
    // Taken once, so the dates written by fill and the moment the due counts ask about are the
    // same; a later clock reading could shift rows across the boundary.
    QDateTime now = QDateTime::currentDateTime();

    RecurringBenchFile()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("recurring_bench.db")));
        sl().resetForTesting();
        (void)SyncTriggers::bind(&sync);
        UserSession::begin(QStringLiteral("bench"));
        MoneySettingsLoader::load(*db);
        fill();
        if (sqlite3_open_v2(dir.filePath(QStringLiteral("recurring_bench.db")).toUtf8().constData(), &bare,
                            SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the file bare");
    }
    ~RecurringBenchFile() { sqlite3_close(bare); }

    void fill()
    {
        auto& c = db->connection();
        const qint64 nowSecs = now.toSecsSinceEpoch();
        const qint64 day = 24 * 3600;
        // One transaction covers more than 200,000 inserts; without it SQLite would commit each
        // statement separately, and building the file would take far longer.
        sql::Transaction tx(c);
        for (int i = 0; i < kContacts; ++i)
            c.execute("INSERT INTO contacts (id, name, phone_number) VALUES (?, ?, ?)",
                      {QStringLiteral("c%1").arg(i), QStringLiteral("Customer %1").arg(i),
                       QStringLiteral("+961%1").arg(i)});
        QStringList plans;
        for (int i = 0; i < kServices; ++i) {
            const QString id = QStringLiteral("s%1").arg(i);
            c.execute("INSERT INTO products (id, name, price, cost, type, is_recurring) VALUES (?, ?, 20, 0, "
                      "'service', 1)",
                      {id, QStringLiteral("Service %1").arg(i)});
            // plans keeps the order of the services, so plans.at(n) is the plan of service sn.
            // Intervals cycle through 1, 2 and 3 months.
            plans << RecurringPriceService(*db).addRecurringPrice(id, 1 + i % 3, QStringLiteral("months"),
                                                                  QStringLiteral("Standard"), 30);
        }
        for (int i = 0; i < 50; ++i)
            c.execute("INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
                      "emergency_contact_name, emergency_contact_phone, enrollment_date) VALUES (?, 'S', 0, 'P', "
                      "'1', 'E', '2', 0)",
                      {QStringLiteral("Student %1").arg(i)});
        for (int i = 0; i < kSubscriptions; ++i) {
            // A mix: due, ahead, cancelled, paused, ended.
            const qint64 next = nowSecs + (i % 3 == 0 ? -day : 20 * day);
            // The states overlap, because each follows its own divisor: 3 is due, 11 cancelled and
            // inactive, 13 paused, 17 ended yesterday. Of the 1,667 multiples of 3 below 5,000,
            // 352 are also multiples of 11, 13 or 17, which leaves 1,315 due by kBareDueCount
            // while deleted_at is null. Row 33, for example, has a past invoice date but is
            // cancelled, so it does not count. created_at falls by one second per row, so the
            // newest-first order has no ties.
            c.execute("INSERT INTO subscriptions (customer_id, product_id, recurring_price_id, student_id, "
                      "start_date, end_date, is_active, paused_at, cancelled_at, last_invoice_date, "
                      "next_invoice_date, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {QStringLiteral("c%1").arg(i * 4), QStringLiteral("s%1").arg(i % kServices),
                       plans.at(i % kServices), i % 10 == 0 ? sql::SqlValue(qint64(1 + i % 50)) : sql::SqlValue(),
                       nowSecs - 40 * day, i % 17 == 0 ? sql::SqlValue(nowSecs - day) : sql::SqlValue(),
                       i % 11 != 0, i % 13 == 0 ? sql::SqlValue(nowSecs) : sql::SqlValue(),
                       i % 11 == 0 ? sql::SqlValue(nowSecs) : sql::SqlValue(), nowSecs - 10 * day, next,
                       nowSecs - i, nowSecs});
        }
        for (int i = 0; i < kDocuments; ++i) {
            c.execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type) VALUES (?, ?, 10, "
                      "1, 11, 'posOrder')",
                      {nowSecs - (i % 400) * day, QStringLiteral("c%1").arg(i % kContacts)});
            // last_insert_rowid() is the invoice just written, so no other insert may come between
            // these two statements.
            c.execute("INSERT INTO invoice_lines (invoice_id, product_id, quantity, price, taxes, line_total) "
                      "VALUES (last_insert_rowid(), ?, 1, 10, 0, 10)",
                      {QStringLiteral("s%1").arg(i % kServices)});
        }
        tx.commit();
    }
};

RecurringBenchFile& benchFile()
{
    static RecurringBenchFile file;
    return file;
}

// ?1 is the current second and ?2 the one after it. A subscription with neither a next nor a last
// invoice date has never been invoiced and counts as due.
constexpr const char* kBareDueCount =
    "SELECT COUNT(*) FROM subscriptions WHERE is_active = 1 AND cancelled_at IS NULL AND deleted_at IS NULL "
    "AND paused_at IS NULL AND start_date <= ?1 AND (end_date IS NULL OR end_date >= ?2) "
    "AND (next_invoice_date <= ?1 OR (next_invoice_date IS NULL AND last_invoice_date IS NULL))";

void BM_DueCount(benchmark::State& state)
{
    auto& file = benchFile();
    SubscriptionService service(*file.db);
    qint64 count = 0;
    for (auto _ : state) count = service.countDueForInvoicing(file.now);
    state.counters["due"] = double(count);
}
BENCHMARK(BM_DueCount)->Unit(benchmark::kMillisecond);

void BM_DueCountBareSql(benchmark::State& state)
{
    auto& file = benchFile();
    sqlite3_stmt* st = bench::prepare(file.bare, kBareDueCount);
    const qint64 secs = file.now.toSecsSinceEpoch();
    qint64 count = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(st, 1, secs);
        // With secs + 1 as the lower bound, an end date equal to the current second already counts
        // as ended.
        sqlite3_bind_int64(st, 2, secs + 1);
        if (sqlite3_step(st) == SQLITE_ROW) count = sqlite3_column_int64(st, 0);
        // A statement must be reset before it can run again; resetting keeps its bindings.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    state.counters["due"] = double(count);
}
BENCHMARK(BM_DueCountBareSql)->Unit(benchmark::kMillisecond);

void BM_JoinedRead(benchmark::State& state)
{
    auto& file = benchFile();
    SubscriptionService service(*file.db);
    std::size_t rows = 0;
    for (auto _ : state) rows = service.getSubscriptionsWithDetails().size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_JoinedRead)->Unit(benchmark::kMillisecond);

// The same joined statement stepped with every column read as its own type,
// and the plans read by id as the service does.
void BM_JoinedReadBareSql(benchmark::State& state)
{
    auto& file = benchFile();
    // The select text comes from subscription_rows, so a change to the joined columns there
    // reaches this baseline too.
    const std::string sql = subscription_rows::joinedSelect() + " ORDER BY s.created_at DESC, s.id DESC";
    sqlite3_stmt* st = bench::prepare(file.bare, sql.c_str());
    sqlite3_stmt* plans = bench::prepare(file.bare, "SELECT * FROM recurring_prices");
    std::size_t rows = 0;
    qint64 sink = 0;
    // Reads each column by its stored type and adds it to sink, so the reads have a used result.
    // Text is converted to QString, which charges this side for the UTF-8 to UTF-16 conversion as
    // well; nulls add nothing.
    const auto readAll = [&sink](sqlite3_stmt* s) {
        for (int col = 0, n = sqlite3_column_count(s); col < n; ++col) {
            switch (sqlite3_column_type(s, col)) {
            case SQLITE_INTEGER: sink += sqlite3_column_int64(s, col); break;
            case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(s, col)); break;
            case SQLITE_TEXT:
                sink += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                                          sqlite3_column_bytes(s, col))
                            .size();
                break;
            case SQLITE_BLOB: sink += sqlite3_column_bytes(s, col); break;
            default: break;
            }
        }
    };
    for (auto _ : state) {
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            readAll(st);
            ++rows;
        }
        sqlite3_reset(st);
        while (sqlite3_step(plans) == SQLITE_ROW) readAll(plans);
        sqlite3_reset(plans);
    }
    // Statements must be finalized before the fixture closes bare, since sqlite3_close refuses a
    // connection that still has open ones.
    sqlite3_finalize(st);
    sqlite3_finalize(plans);
    benchmark::DoNotOptimize(sink);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_JoinedReadBareSql)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
