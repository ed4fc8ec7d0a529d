// One assistant query over 20,000 products, 20,000 contacts, 100,000
// documents, 2,000 students and 5,000 expenses: the whole answer on a worker
// with its own connection (as the service runs it), against bare sqlite3
// reading the same columns in one transaction; and the UI thread's part of
// starting a query. Aims: at most 3x the bare read, under 300 ms, and the UI
// thread's part far under 50 ms.
#include "app/data/app_database.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"
#include "base/sqlite/transaction.h"
#include "base/workers/worker_pool.h"
#include "bench/bare_sqlite.h"
#include "tests/support/signed_in_assistant.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace orvo;

namespace {

// The documents cycle through the contacts, so 100,000 over 20,000 gives each contact exactly
// five.
constexpr int kProducts = 20'000;
constexpr int kContacts = 20'000;
constexpr int kDocuments = 100'000;
constexpr int kStudents = 2'000;
constexpr int kExpenses = 5'000;

// The index expressions below take a remainder by 10, so the list must keep ten entries or those
// must change with it.
const char* const kWords[] = {"coffee", "tea", "sugar", "paper", "cable", "lamp", "chair", "bread", "soap", "juice"};

// Writes all 147,000 rows in one transaction: that spares a commit per row, and a fill that breaks
// off leaves nothing behind, so the emptiness check in AssistantBenchFile stays reliable.
void fill(sql::Connection& c)
{
    sql::Transaction write(c);
    for (int p = 0; p < kProducts; ++p) {
        // Name and category use different digits of p, so they vary independently. p = 37 gives
        // "bread item 37", category "paper", price 9 and barcode 600000037.
        c.execute("INSERT INTO products (id, name, price, cost, barcode, category_name, stock_qty, display_stock_qty)"
                  " VALUES (?, ?, ?, 1, ?, ?, 10, 8)",
                  {QStringLiteral("p%1").arg(p), QStringLiteral("%1 item %2").arg(kWords[p % 10]).arg(p), 2.0 + p % 30,
                   QStringLiteral("%1").arg(600000000 + p), QString::fromLatin1(kWords[(p / 10) % 10])});
    }
    for (int k = 0; k < kContacts; ++k) {
        // The address word changes every seven rows, the name word on each row: k = 1234 gives
        // "Customer cable 1234" at "chair street, building 1234" with phone "70-101234".
        c.execute("INSERT INTO contacts (id, name, phone_number, email, address, is_customer) VALUES (?, ?, ?, ?, ?, 1)",
                  {QStringLiteral("c%1").arg(k), QStringLiteral("Customer %1 %2").arg(kWords[k % 10]).arg(k),
                   QStringLiteral("70-%1").arg(100000 + k), QStringLiteral("c%1@example.com").arg(k),
                   QStringLiteral("%1 street, building %2").arg(kWords[(k / 7) % 10]).arg(k)});
    }
    // A fixed start keeps the rows the same whatever day the benchmark runs. Documents follow at
    // ten-minute steps, and 100,000 of them span about 694 days.
    const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).toSecsSinceEpoch();
    const char* kinds[] = {"posOrder", "salesOrder", "quotation", "purchaseOrder"};
    for (int d = 1; d <= kDocuments; ++d) {
        // Order type repeats every 4 rows and payment every 3, so all combinations occur within
        // 12. d = 7 is a paid purchaseOrder with 30 received; d = 6 is an unpaid quotation with 0.
        // The customer is d % kContacts, so d = 20,000 wraps to c0 and the id always names an
        // inserted contact, as the join in the bare benchmark needs.
        c.execute("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, order_type, payment_status,"
                  " amount_paid) VALUES (?, ?, ?, 30, 0, 30, ?, ?, ?)",
                  {qint64(d), start + qint64(d) * 600, QStringLiteral("c%1").arg(d % kContacts), kinds[d % 4],
                   d % 3 ? "paid" : "unpaid", d % 3 ? 30.0 : 0.0});
    }
    for (int s = 0; s < kStudents; ++s) {
        // All students share one birth date, 8 times 365 days before start.
        c.execute("INSERT INTO students (student_id, first_name, last_name, date_of_birth, parent_name, parent_phone,"
                  " emergency_contact_name, emergency_contact_phone) VALUES (?, ?, ?, ?, ?, ?, 'E', '1')",
                  {QStringLiteral("S%1").arg(s), QStringLiteral("Kid%1").arg(s), QString::fromLatin1(kWords[s % 10]),
                   start - 8 * 365 * 86400, QStringLiteral("Parent %1").arg(s), QStringLiteral("71 %1").arg(200000 + s)});
    }
    for (int e = 0; e < kExpenses; ++e) {
        // Amounts run from 1 to 500 and repeat; the times advance hourly over about 208 days. e =
        // 1234 gives "cable expense 1234", "Paid for tea" and an amount of 235.
        c.execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, color)"
                  " VALUES (?, ?, ?, ?, 'Other', ?, 0)",
                  {QStringLiteral("e%1").arg(e), QStringLiteral("%1 expense %2").arg(kWords[e % 10]).arg(e),
                   QStringLiteral("Paid for %1").arg(kWords[(e / 3) % 10]), 1.0 + e % 500, start + qint64(e) * 3600});
    }
    write.commit();
}

// ORVO_BENCH_KEEP names a folder where the filled file is kept and reused,
// so slow profiling runs (callgrind) skip the fill.
struct AssistantBenchFile {
    // Removed with its contents when the static fixture is destroyed, so a file filled here lasts
    // for one run.
    QTemporaryDir dir;
    QByteArray previousLocalData = qgetenv("LOCALAPPDATA");

    AssistantBenchFile()
    {
        const QByteArray kept = qgetenv("ORVO_BENCH_KEEP");
        // Set before AppDatabase opens the user's database, so that the file is looked for in the
        // chosen folder.
        qputenv("LOCALAPPDATA", kept.isEmpty() ? dir.path().toUtf8() : kept);
        AppDatabase::reinitializeForUser(QStringLiteral("bench"));
        sql::Connection& c = AppDatabase::getInstance().connection();
        // A kept file already has products and skips the fill. The products are committed together
        // with all other rows, so one table answers for all five.
        auto count = c.prepare("SELECT COUNT(*) FROM products");
        const bool filled = count->step() && count->columnInt64(0) > 0;
        // Ends the SELECT, which would otherwise stay active after its first row and hold its read
        // open during the fill.
        count->reset();
        if (!filled) fill(c);
        test::programAssistant().initialize();
    }
};

// Built on the first call, which comes from a benchmark and so after main() has made the
// application object. Later benchmarks reuse it. Each calls it ahead of its timed loop, which
// keeps the fill out of the results.
AssistantBenchFile& benchFile()
{
    static AssistantBenchFile file;
    return file;
}

// Sums the processor time of all threads since the process began, so only differences between two
// calls are of use. 2 s and 500,000,000 ns give 2500 ms.
double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Every switch on, so all five adapters read.
SearchContext everything()
{
    // db is left for the caller to set, since each query brings its own connection.
    SearchContext c;
    c.now = QDateTime::currentDateTime();
    c.money = MoneySettings::current();
    c.nurseryEnabled = true;
    c.expensesEnabled = true;
    return c;
}

// The service's worker path: its own connection, one read transaction, the
// engine (`beside`: the documents read on a second connection of their own,
// which the service does not do: it measured slower).
void BM_AssistantQuery(benchmark::State& state, const char* text, bool beside)
{
    benchFile();
    const ZibboEngine& engine = test::programAssistant().engine();
    int answers = 0;
    // Read after benchFile(), so a first-time fill does not count towards the query's processor
    // time.
    const double cpuBefore = processCpuMilliseconds();
    for (auto _ : state) {
        // Opened inside the loop on purpose of the measure: each iteration pays for a new
        // connection, as the bare benchmark does.
        std::shared_ptr<AppDatabase> db = AppDatabase::openForWorker();
        const ZibboResponse response =
            QtConcurrent::run([&engine, db, text, beside] {
                // Deferred takes no write lock, and the reads on this connection see one snapshot.
                // It is never committed: the destructor's rollback has no writes to lose.
                sql::Transaction read(db->connection(), sql::Transaction::Mode::deferred);
                SearchContext c = everything();
                c.db = db.get();
                if (beside) {
                    // The path is copied into the closure, so opening the second reader does not
                    // touch the first connection. That reader is outside the transaction above.
                    c.openReader = [path = db->connection().path()] {
                        return std::shared_ptr<AppDatabase>(AppDatabase::open(path));
                    };
                }
                // result() blocks until the task ends, so queries never overlap and the reference
                // to engine stays valid throughout.
                return engine.process(QString::fromUtf8(text), c);
            }).result();
        // Overwritten on each pass; the counter reports the last query's total.
        answers = response.totalCount;
    }
    state.counters["answers"] = answers;
    // Every thread's processor time: the work, whatever the machine's load.
    state.counters["process_cpu_ms"] = (processCpuMilliseconds() - cpuBefore) / double(state.iterations());
}

// The same columns through the bare C API in one read transaction.
void BM_BareSqliteSameColumns(benchmark::State& state)
{
    // Makes sure the file exists and is filled before its path is opened directly, also when this
    // benchmark is run alone through a filter.
    benchFile();
    const QByteArray path = AppDatabase::pathFor(QStringLiteral("bench")).toUtf8();
    const char* reads[] = {
        "SELECT id, name, barcode, category_name, subcategory_name, price, display_stock_qty, is_active, "
        "is_recurring, deleted_at FROM products WHERE deleted_at IS NULL",
        "SELECT id, name, phone_number, email, address, is_customer, is_vendor, deleted_at FROM contacts",
        "SELECT i.id, i.date, i.total, i.amount_paid, i.order_type, i.payment_status, i.payment_method, "
        "i.historical_main_currency, i.deleted_at, c.name FROM invoices i JOIN contacts c ON c.id = i.customer_id",
        "SELECT id, student_id, first_name, last_name, date_of_birth, parent_name, parent_phone, enrollment_date, "
        "class_group_id, status, deleted_at FROM students",
        "SELECT id, title, description, amount, category, expense_date_time, notes FROM expenses "
        "WHERE deleted_at IS NULL",
    };
    std::size_t bytes = 0;
    const double cpuBefore = processCpuMilliseconds();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        // Opening, preparing and closing are all timed, to match the connection that each
        // assistant query opens.
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        bench::exec(db, "BEGIN");
        for (const char* sqlText : reads) {
            sqlite3_stmt* st = bench::prepare(db, sqlText);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    // Asking for the byte count first makes SQLite convert numbers to text, so the
                    // cost of that conversion is included for each column. A NULL adds 0 bytes.
                    bytes += std::size_t(sqlite3_column_bytes(st, i));
                    benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                }
            }
            // Needed before the close below: sqlite3_close() refuses while a statement is still
            // open.
            sqlite3_finalize(st);
        }
        bench::exec(db, "COMMIT");
        sqlite3_close(db);
    }
    // Uses the sum, so the compiler cannot drop the reads that feed it.
    benchmark::DoNotOptimize(bytes);
    state.counters["process_cpu_ms"] = (processCpuMilliseconds() - cpuBefore) / double(state.iterations());
}

// What a keystroke costs the UI thread: starting a query (switches, money
// settings, the worker's connection object, the hand-off). The answer is
// awaited outside the timing.
void BM_UiThreadStartOfQuery(benchmark::State& state)
{
    benchFile();
    ZibboService& service = test::programAssistant();
    // Connected before the first search, so that no response is missed by the count.
    QSignalSpy answered(&service, &ZibboService::responseReady);
    // The prefixes of one word, as if typed letter by letter. Twelve iterations go through the six
    // of them twice.
    const char* typed[] = {"c", "co", "cof", "coff", "coffe", "coffee"};
    int i = 0;
    for (auto _ : state) {
        (void)service.search(QString::fromUtf8(typed[i++ % 6]));
        state.PauseTiming();
        // Lets the worker finish, then delivers what it queued for this thread. Without both
        // steps, one search's leftover work would run into the timing of the next.
        orvo::workerPool()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["answered"] = double(answered.count());
}

}  // namespace

BENCHMARK_CAPTURE(BM_AssistantQuery, search_coffee, "coffee", false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_AssistantQuery, phone_fragment, "70-1234", false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_AssistantQuery, sales_today, "sales today", false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_AssistantQuery, top_products, "top products", false)->Unit(benchmark::kMillisecond)->Iterations(5);
// The same text as search_coffee, so the two results differ only in the second connection.
BENCHMARK_CAPTURE(BM_AssistantQuery, search_coffee_documents_beside, "coffee", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_BareSqliteSameColumns)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UiThreadStartOfQuery)->Unit(benchmark::kMillisecond)->Iterations(12);

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run: the fixture, the queued answers and processEvents()
    // depend on it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
