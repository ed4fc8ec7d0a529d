// The sync engine against the bare work it stands on, on the test cluster:
// a pull of 10,000 (and 100,000) remote expenses into a new business file
// against COPY TO STDOUT into a bare SQLite transaction writing the business
// file's table shape, its six secondary indexes built after the rows as the
// engine's first pull builds them (the user's work: the pages read by those
// indexes), and, for comparison, ten columns without an index; a push of
// 10,000 unpushed rows against a bare SQLite read sent by COPY FROM STDIN
// (which marks nothing sent); and the UI thread
// while both run on a worker, and while a first pull fills a new file: the
// longest gap of a 1 ms timer and the slowest of the product edits it makes
// every 20 ms on the same file, its commits flushed as they return (0) or by
// a thread of their own, as the program's UI thread commits (1), while the
// program's expenses page, open on the file, scrolls a row every 20 ms and
// follows the sync's announced changes as it does in the program (its reads
// on a worker, the newest applied on the UI thread). Both sides of a pull
// write with the
// durability the engine's runs use (synchronous = NORMAL, see
// sync_sql::RelaxedSync) and end with the log copied back into the file; the
// opening and closing of the file are outside the clock on both.
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/expenses/pages/expenses_page.h"
#include "app/features/expenses/widgets/expenses_list_view.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/table_change_relay.h"
#include "bench/bare_sqlite.h"
#include "tests/services/sync/sync_test_env.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <pqxx/stream_from>
#include <pqxx/stream_to>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

using namespace orvo;

namespace {

constexpr int kRows = 10'000;

std::unique_ptr<test::SyncAccount>& accountSlot()
{
    static std::unique_ptr<test::SyncAccount> instance;
    return instance;
}

test::SyncAccount& account()
{
    if (!accountSlot()) accountSlot() = std::make_unique<test::SyncAccount>();
    return *accountSlot();
}

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString cleared(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
    return path;
}

QString freshPath(const QString& name)
{
    return cleared(benchDir().filePath(name));
}

// The file of a session begun now for `user` (under the bench's local data
// folder), made empty: the file the expenses page's worker reads opens.
QString signedInPath(const QString& user)
{
    UserSession::begin(user);
    return cleared(AppDatabase::pathFor(user));
}

// The remote table holding `rows` expenses. Its change marks are made here,
// once: a server table gets them at its first sync ever, not at each pull.
void fillRemote(int rows = kRows)
{
    account().reset();
    auto c = account().connect();
    SyncConnection::ensureChangeMarks(*c, QStringLiteral("public.expenses"));
    test::execute(*c, "INSERT INTO public.expenses (title, description, color, amount, category, date_time) "
                      "SELECT 'expense ' || g, 'monthly', 1, g, 'rent', now() FROM generate_series(1, " +
                          std::to_string(rows) + ") g");
}

// A business file holding 10,000 (or `count`) expenses not yet pushed.
QString dirtyFile(const QString& path = freshPath(QStringLiteral("dirty.db")), int count = kRows)
{
    test::Device(path).run([count](AppDatabase& db) {
        sql::Transaction t(db.connection());
        for (int i = 0; i < count; ++i)
            db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, "
                                    "color, updated_at, is_pushed) VALUES (?, ?, 'monthly', ?, 'rent', 1700000000, 1, "
                                    "1700000000, 0)",
                                    {QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("expense %1").arg(i), i});
        t.commit();
    });
    return path;
}

// The engine's pull on a file its worker has open and has read (its schema
// parsed), as the program's sync worker has it by its first table's pull: the
// file's open and its close are not the pull. The pull's own end, its copy
// of the log back into the file, is.
void BM_PullEngine(benchmark::State& state)
{
    fillRemote(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshPath(QStringLiteral("pull.db"));
        std::promise<void> opened, go, pulled, release;
        std::exception_ptr failure;
        std::thread worker([&] {
            bool announced = false, done = false;
            try {
                auto db = AppDatabase::open(path);  // made new, and read
                (void)db->connection().queryValue("SELECT count(*) FROM sqlite_master");
                opened.set_value();
                announced = true;
                go.get_future().wait();
                BaseSyncService(*db, QStringLiteral("expenses"), test::expensesConfig()).pull();
                pulled.set_value();
                done = true;
                release.get_future().wait();  // closed once the clock stopped
            } catch (...) {
                failure = std::current_exception();
                if (!announced) opened.set_value();
            }
            if (!done) pulled.set_value();
        });
        opened.get_future().wait();
        state.ResumeTiming();
        go.set_value();
        pulled.get_future().wait();
        state.PauseTiming();
        release.set_value();
        worker.join();
        if (failure) std::rethrow_exception(failure);
        state.ResumeTiming();
    }
}

// The expenses table as a business file has it (its columns and its six
// secondary indexes), read once from a new file: the bare pull writes into
// the same shape the engine does.
const std::vector<std::string>& businessExpensesShape()
{
    static const std::vector<std::string> ddl = [] {
        std::vector<std::string> out;
        test::Device(freshPath(QStringLiteral("shape.db"))).run([&](AppDatabase& db) {
            for (const auto& row : db.connection().query("SELECT sql FROM sqlite_master WHERE tbl_name = 'expenses' "
                                                         "AND sql IS NOT NULL ORDER BY type DESC"))
                out.push_back(row.valueAt(0).text().toStdString());
        });
        return out;
    }();
    return ddl;
}

// Whether a CREATE text is a plain index's (not unique): those the engine's
// first pull sets aside and builds again after the rows.
bool isPlainIndex(const std::string& statement)
{
    return statement.rfind("CREATE INDEX", 0) == 0;
}

// COPY TO STDOUT into one bare SQLite transaction; `sameShape` writes into the
// business file's table shape (its plain indexes built after the rows, each
// on its own, as the engine's first pull does), else into a table of the ten
// columns alone. The file is made, and the table created, before the clock
// runs, and closed after it stops, as the engine's file is.
void pullBare(benchmark::State& state, bool sameShape)
{
    fillRemote(int(state.range(0)));
    if (sameShape) (void)businessExpensesShape();  // read before the clock runs
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshPath(QStringLiteral("bare_pull.db"));
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        bench::exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        std::vector<std::string> indexes;
        if (sameShape) {
            for (const std::string& statement : businessExpensesShape()) {
                if (isPlainIndex(statement))
                    indexes.push_back(statement);
                else
                    bench::exec(db, statement.c_str());
            }
        } else {
            bench::exec(db, "CREATE TABLE expenses (id TEXT PRIMARY KEY, title TEXT, description TEXT, amount REAL, "
                            "category TEXT, expense_date_time TEXT, color INTEGER, notes TEXT, updated_at TEXT, "
                            "deleted_at TEXT)");
        }
        state.ResumeTiming();
        bench::exec(db, "BEGIN");
        sqlite3_stmt* insert = bench::prepare(db, "INSERT INTO expenses (id, title, description, amount, category, "
                                                  "expense_date_time, color, notes, updated_at, deleted_at) "
                                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        auto remote = account().connect();
        pqxx::work tx(*remote);
        pqxx::stream_from copy(tx, "expenses", std::vector<std::string>{"id", "title", "description", "amount", "category",
                                                                      "date_time", "color", "notes", "updated_at",
                                                                      "deleted_at"});
        std::string line;
        while (copy.get_raw_line(line)) {
            std::size_t start = 0;
            for (int i = 1; i <= 10; ++i) {
                const std::size_t end = line.find('\t', start);
                const std::string field = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
                if (field == "\\N")
                    sqlite3_bind_null(insert, i);
                else
                    sqlite3_bind_text(insert, i, field.data(), int(field.size()), SQLITE_TRANSIENT);
                start = end + 1;
            }
            bench::step(insert);
        }
        copy.complete();
        tx.commit();
        sqlite3_finalize(insert);
        bench::exec(db, "COMMIT");
        for (const std::string& index : indexes) bench::exec(db, index.c_str());
        // The engine's run ends by copying its log back into the file.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

void BM_PullBareCopy(benchmark::State& state)
{
    pullBare(state, false);
}

void BM_PullBareCopySameShape(benchmark::State& state)
{
    pullBare(state, true);
}

void BM_PushEngine(benchmark::State& state)
{
    const QString path = dirtyFile();
    for (auto _ : state) {
        state.PauseTiming();
        account().reset();
        // Back to rows never pushed, as the emptied server has them: without
        // the marks of the push before too, the later pushes went up as edits
        // of rows the server was said to hold.
        test::Device(path).run([](AppDatabase& db) {
            db.connection().exec("UPDATE expenses SET is_pushed = 0; DELETE FROM sync_states; DELETE FROM sync_row_marks; "
                                 "DELETE FROM sync_changes;");
        });
        state.ResumeTiming();
        test::Device(path).run(
            [](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), test::expensesConfig()).push(); });
    }
}

// A push of 100 edited rows of a file whose 50,000 rows all went up before
// (each with its server mark): what a push costs should follow the rows sent,
// not the table's length.
void BM_PushFewOfLongTable(benchmark::State& state)
{
    account().reset();
    const QString path = dirtyFile(freshPath(QStringLiteral("long.db")), 5 * kRows);
    const auto push = [&path] {
        test::Device(path).run(
            [](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), test::expensesConfig()).push(); });
    };
    push();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::Device(path).run([&round](AppDatabase& db) {
            db.connection().execute("UPDATE expenses SET title = title || '.', is_pushed = 0 WHERE rowid % 500 = ?",
                                    {round++});
        });
        state.ResumeTiming();
        push();
    }
}

void BM_PushBareCopy(benchmark::State& state)
{
    const QString path = dirtyFile();
    for (auto _ : state) {
        state.PauseTiming();
        account().reset();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt* read = bench::prepare(db, "SELECT id, title, description, amount, category, expense_date_time, "
                                                "color, updated_at FROM expenses WHERE is_pushed = 0");
        auto remote = account().connect();
        pqxx::work tx(*remote);
        pqxx::stream_to copy(tx, "expenses", std::vector<std::string>{"id", "title", "description", "amount", "category",
                                                                    "date_time", "color", "updated_at"});
        const auto text = [read](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(read, i))); };
        while (sqlite3_step(read) == SQLITE_ROW) {
            // "epoch" stands in for the conversion of the stamps.
            copy << std::make_tuple(text(0), text(1), text(2), text(3), text(4), std::string("epoch"), text(6),
                                    std::string("epoch"));
        }
        copy.complete();
        tx.commit();
        sqlite3_finalize(read);
        sqlite3_close(db);
    }
}

// The program's expenses page open on the file the run writes, as a user has
// it open while a sync runs: it follows the table's announcements on the UI
// thread's connection and reads both lists again on a worker, applying the
// newest on the UI thread (its search texts, groups, sorted rows and the
// reports' totals), then repaints; `scroll` moves its list a row, as a user
// scrolling it. The page's reads are counted by its `loaded`.
class FollowingPage {
public:
    explicit FollowingPage(AppDatabase& db) : page_(db)
    {
        QObject::connect(&page_, &ExpensesPage::loaded, [this] {
            ++reloads_;
            stale_ = false;
        });
        changes_ = db.connection().subscribe([this](const QSet<QString>& tables) {
            if (tables.contains(QStringLiteral("expenses"))) stale_ = true;
        });
        page_.resize(1100, 720);
        page_.show();
    }
    void scroll()
    {
        QScrollBar* bar = page_.listView()->verticalScrollBar();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 1);
    }
    [[nodiscard]] int reloads() const { return reloads_; }
    [[nodiscard]] int rows() const { return int(page_.proxy().activeExpenses().size()); }
    // A change was announced that no read landed after yet (or the first read is not in).
    [[nodiscard]] bool pending() const { return stale_ || page_.isLoading(); }

private:
    ExpensesPage page_;
    sql::ChangeSubscription changes_;
    bool stale_ = false;
    int reloads_ = 0;
};

// The UI thread while `work` runs on a worker over the file at `path`: it
// ticks every millisecond and, every 20 ms, edits product p1 on the same file
// and scrolls the painted list of expenses, which follows what the run's
// commits announce. An iteration ends once the list shows the file's rows.
void measureUiThreadWhile(benchmark::State& state, const QString& path, bool flushOffThread,
                          const std::function<void(AppDatabase&)>& work)
{
    auto ui = AppDatabase::open(path, flushOffThread);
    ui->products().insert(db::ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("Tea"), 1.5, 1.0));
    qint64 longestGap = 0, slowestEdit = 0, slowestIdleEdit = 0, applyGap = 0;
    int reloads = 0, hitches = 0;
    double price = 1.5;
    // The same edits with nothing else running, for scale.
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer edit;
        edit.start();
        ui->connection().execute("UPDATE products SET price = ?, is_pushed = 0 WHERE id = 'p1'", {price += 0.01});
        slowestIdleEdit = std::max(slowestIdleEdit, edit.elapsed());
    }
    QObject uiContext;
    for (auto _ : state) {
        state.PauseTiming();
        FollowingPage list(*ui);
        while (list.pending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();  // its first paint
        state.ResumeTiming();
        std::atomic<bool> done{false}, opened{false};
        std::atomic<int> finalRows{-1};
        std::thread worker([&] {
            // The worker's own connection is open (and the file checked) before the run.
            test::Device(path).run([&](AppDatabase& db) {
                (void)db.connection().userVersion();
                {
                    TableChangeRelay relay(&uiContext, db.connection(),
                                           [&ui](const QString&) { return &ui->connection(); });
                    opened = true;
                    work(db);
                }
                finalRows = int(db.connection()
                                    .queryValue("SELECT count(*) FROM expenses WHERE deleted_at IS NULL")
                                    ->integer());
            });
            done = true;
        });
        while (!opened) std::this_thread::yield();
        const int before = list.reloads();
        int appliedSeen = before;
        int iterationHitches = 0;
        QElapsedTimer gap, sinceEdit;
        gap.start();
        sinceEdit.start();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 waited = gap.restart();
            longestGap = std::max(longestGap, waited);
            if (waited > 16) ++iterationHitches;  // a frame missed
            if (list.reloads() != appliedSeen) {  // a read of the list was applied in this wait
                appliedSeen = list.reloads();
                applyGap = std::max(applyGap, waited);
            }
            if (sinceEdit.elapsed() < 20) return;
            sinceEdit.restart();
            QElapsedTimer edit;
            edit.start();
            ui->connection().execute("UPDATE products SET price = ?, is_pushed = 0 WHERE id = 'p1'", {price += 0.01});
            slowestEdit = std::max(slowestEdit, edit.elapsed());
            list.scroll();
        });
        tick.start();
        QElapsedTimer settling;
        // Drained once a turn began after the worker ended: the run's announcements are all in.
        bool drained = false;
        while (!drained || list.pending() || list.rows() != finalRows.load()) {
            const bool ended = done;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            drained = ended;
            if (!ended) continue;
            if (!settling.isValid()) settling.start();
            if (settling.elapsed() > 10'000) {
                state.SkipWithError("the list never showed the run's rows");
                break;
            }
        }
        tick.stop();
        worker.join();
        reloads = std::max(reloads, list.reloads() - before);
        hitches = std::max(hitches, iterationHitches);
    }
    state.counters["ui_gap_ms"] = double(longestGap);
    state.counters["edit_ms"] = double(slowestEdit);
    state.counters["idle_edit_ms"] = double(slowestIdleEdit);
    // The most of any iteration: the list's reads, the gaps over a frame. And the longest wait of the
    // timer that held one of the list's reads being applied.
    state.counters["list_reloads"] = double(reloads);
    state.counters["list_apply_gap_ms"] = double(applyGap);
    state.counters["gaps_over_16ms"] = double(hitches);
}

// Pull then push of 10,000 rows each on a worker (into a table with rows).
void BM_UiThreadDuringSync(benchmark::State& state)
{
    fillRemote();
    measureUiThreadWhile(state, dirtyFile(signedInPath(QStringLiteral("syncing"))), state.range(0) != 0,
                         [](AppDatabase& db) {
        BaseSyncService(db, QStringLiteral("expenses"), test::expensesConfig()).pullThenPush();
    });
}

// A first pull into a new file's empty table, whose indexes are built once
// at its end (each index build holds the file's write lock); one run, the
// table is empty only once.
void BM_UiThreadDuringFirstPull(benchmark::State& state)
{
    fillRemote(int(state.range(0)));
    measureUiThreadWhile(state, signedInPath(QStringLiteral("first_pull")), true, [](AppDatabase& db) {
        BaseSyncService(db, QStringLiteral("expenses"), test::expensesConfig()).pull();
    });
}

}  // namespace

// 10,000 and 100,000 rows: a pull's cost should grow with the rows, no faster.
BENCHMARK(BM_PullEngine)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PullBareCopy)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMillisecond)->Iterations(3);
// The bare pull into the business file's table shape, its indexes built after the rows: what the engine's writes
// cost bare.
BENCHMARK(BM_PullBareCopySameShape)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PushEngine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PushBareCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PushFewOfLongTable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UiThreadDuringSync)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_UiThreadDuringFirstPull)->Arg(kRows)->Arg(10 * kRows)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The list is painted into the offscreen platform's backing store unless a display is named.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The signed-in files, and the page's preferences, live in the bench's own folders.
    qputenv("LOCALAPPDATA", benchDir().path().toUtf8());
    test::TempPreferences preferences;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UserSession::end();
    accountSlot().reset();  // drops the account's databases
    return 0;
}
