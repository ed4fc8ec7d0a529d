// The first sync of a grown account on a new device: 20,000 products, 5,000
// customers and 10,000 invoices of 5 lines (50,000 lines) made on the server,
// pulled into a new business file by the run a sign-in starts (the program's
// registry over its order of every synced table, as the worker runs it),
// from the run's start to its last row committed locally. The UI thread
// meanwhile turns an event loop every millisecond and reads the file on its
// own connection, as the till's list of recent sales does; the longest time
// from one turn's start to the next is the `ui_gap_ms` counter, the longest
// read `ui_read_ms`.
// Meanwhile a typist writes into a focused line edit at a steady pace, the
// keys posted from outside the UI thread as the keyboard's are; the longest
// time from a key's post to the end of the paint that shows its character is
// `echo_ms`. `schema_changes` counts the times the UI thread's connection
// found the file's schema changed by the run (each one a reading of the whole
// schema on the UI thread).
// Against it, the bare copy of the same rows: `psql \copy` out to CSV of every
// table the run filled (`tables`: each local table with rows that the server
// has) and one `sqlite3 .import` of each into an empty file (its default
// durability), then the plain indexes the business file declares on those
// tables, built after the rows as the engine's first pull builds them (a
// column only the business file has, such as remote_id or is_pushed, added
// empty first) in one transaction; both programs started inside the clock.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_chain_runner.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"
#include "bench/grown_account.h"
#include "bench/sync_bench_support.h"
#include "bench/ui_turn_timer.h"
#include "tests/services/sync/quiet_sync_environment.h"
#include "tests/services/sync/sync_test_env.h"
#include "tests/startup/composition_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <optional>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace orvo;

namespace {

using bench::grown::kInvoices;
using bench::grown::kLinesPerInvoice;
using bench::grown::kProducts;

void fillRemote()
{
    static bool filled = false;
    if (filled) return;
    filled = true;
    bench::grown::fill(*bench::account().connect());
}

std::string accountName()
{
    auto c = bench::account().connect();
    pqxx::work tx(*c);
    return tx.exec1("SELECT current_database()")[0].c_str();
}

// A line edit typed into from another thread, one key every kKeyEvery, as
// the keyboard's events come whatever the UI thread is doing; each
// character's echo runs from its key's post to the end of the paint that
// first shows it.
class TypedField : public QLineEdit {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kKeyEvery = std::chrono::milliseconds(50);

    TypedField()
    {
        resize(320, 32);
        show();
        activateWindow();
        setFocus();
        QCoreApplication::processEvents();  // its first paint
        typist_ = std::thread([this] { type(); });
    }
    ~TypedField() override { stopTyping(); }
    TypedField(const TypedField&) = delete;
    TypedField& operator=(const TypedField&) = delete;

    void stopTyping()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (typist_.joinable()) typist_.join();
    }
    [[nodiscard]] double longestEchoMs() const { return longest_; }
    [[nodiscard]] int echoed() const { return echoed_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        const auto painted = Clock::now();
        const std::lock_guard lock(mutex_);
        for (; echoed_ < int(text().size()) && echoed_ < int(posted_.size()); ++echoed_)
            longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(painted - posted_[echoed_]).count());
    }

private:
    void type()
    {
        auto next = Clock::now();
        std::unique_lock lock(mutex_);
        for (int i = 0; !stop_; ++i) {
            const QChar letter(char16_t(u'a' + i % 26));
            posted_.push_back(Clock::now());
            QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier,
                                                            QString(letter)));
            next += kKeyEvery;
            wake_.wait_until(lock, next, [this] { return stop_; });
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::vector<Clock::time_point> posted_;
    int echoed_ = 0;
    double longest_ = 0;
    std::thread typist_;
};

// The run a sign-in starts, on a worker with its own database object: the
// program's own registry over the program's order of every synced table, the
// module switches as a new file has them (off), so it walks what that run
// walks.
void firstSync(const QString& path)
{
    const auto registry = makeSyncServiceRegistry(test::programSyncOrder(), AutoSyncService::instance());
    auto db = AppDatabase::open(path);
    const SyncRun run(db.get(), {});
    orvo::test::QuietSyncEnvironment environment;
    SyncChainRunner(*registry, environment)
        .executeSync({SyncRequestType::manual, SyncPriority::high, QStringLiteral("Manual sync"), std::nullopt});
}

// The tables the run filled: every local table with rows that the server
// has too. The bare side copies these, so both move the same rows.
QStringList filledTables(sql::Connection& local)
{
    QStringList local_tables;
    for (const auto& row : local.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
        local_tables << row.value(QStringLiteral("name")).text();
    auto remote = bench::account().connect();
    pqxx::work tx(*remote);
    QStringList filled;
    for (const QString& table : local_tables) {
        const auto there = tx.exec_params("SELECT 1 FROM information_schema.tables WHERE table_schema = 'public' AND "
                                          "table_name = $1",
                                          table.toStdString());
        if (there.empty()) continue;
        const std::string count = "SELECT count(*) FROM \"" + table.toStdString() + "\"";
        if (local.queryValue(count)->integer() == 0) continue;
        filled << table;
    }
    return filled;
}

QStringList& runTables()
{
    static QStringList tables;
    return tables;
}

void BM_FirstSyncOfGrownAccount(benchmark::State& state)
{
    fillRemote();
    double longestGap = 0, longestRead = 0, longestReadCpu = 0, longestEcho = 0;
    long long lines = 0, schemaChanges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = bench::freshPath(QStringLiteral("grown.db"));
        // The UI thread's connection, made at sign-in before the run.
        auto ui = AppDatabase::open(path);
        (void)ui->connection().userVersion();
        std::optional<TypedField> field;
        field.emplace();
        auto schema = ui->connection().queryValue("PRAGMA schema_version")->integer();
        state.ResumeTiming();

        std::atomic<bool> finished{false};
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                firstSync(path);
            } catch (...) {
                failure = std::current_exception();
            }
            finished = true;
        });
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        bench::UiTurnTimer sinceLast;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            // From one turn's start to the next: the read of the turn before included.
            longestGap = std::max(longestGap, sinceLast.wallMs());
            sinceLast.restart();
            bench::UiTurnTimer read;
            // What the till's list of recent sales reads.
            (void)ui->connection().query("SELECT id, total, customer_id FROM invoices ORDER BY id DESC LIMIT 20");
            const auto seen = ui->connection().queryValue("PRAGMA schema_version")->integer();
            if (seen != schema) ++schemaChanges;
            schema = seen;
            if (read.wallMs() > longestRead) {
                longestRead = read.wallMs();
                longestReadCpu = read.cpuMs();
            }
            if (finished) loop.quit();
        });
        tick.start();
        loop.exec();
        tick.stop();
        worker.join();
        state.PauseTiming();
        field->stopTyping();
        if (field->echoed() == 0) state.SkipWithError("no key was echoed");
        longestEcho = std::max(longestEcho, field->longestEchoMs());
        field.reset();
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
            }
        }
        lines = ui->connection().queryValue("SELECT count(*) FROM invoice_lines")->integer();
        const auto products = ui->connection().queryValue("SELECT count(*) FROM products")->integer();
        if (lines != kInvoices * kLinesPerInvoice || products != kProducts) state.SkipWithError("rows missing locally");
        if (runTables().isEmpty()) runTables() = filledTables(ui->connection());
        ui.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["ui_gap_ms"] = longestGap;
    state.counters["ui_read_ms"] = longestRead;
    // The longest read's own processor time: far below its wall time, it waited (the file or the machine).
    state.counters["ui_read_cpu_ms"] = longestReadCpu;
    state.counters["lines"] = double(lines);
    state.counters["echo_ms"] = longestEcho;
    state.counters["schema_changes"] = double(schemaChanges);
    state.counters["tables"] = double(runTables().size());
}

// The tables a sign-in run fills, learnt from one untimed run when the
// engine's side has not run in this process.
const QStringList& copiedTables()
{
    if (runTables().isEmpty()) {
        const QString path = bench::freshPath(QStringLiteral("learn.db"));
        firstSync(path);
        auto db = AppDatabase::open(path);
        runTables() = filledTables(db->connection());
    }
    return runTables();
}

// What the bare file does after its imports: the business file's plain
// indexes of the copied tables, each missing column added empty first.
QString bareIndexes()
{
    QStringList script;
    const QString path = bench::freshPath(QStringLiteral("schema.db"));
    auto business = AppDatabase::open(path);
    auto remote = bench::account().connect();
    pqxx::work tx(*remote);
    for (const QString& table : copiedTables()) {
        QSet<QString> columns;
        for (const auto& row : tx.exec_params("SELECT column_name FROM information_schema.columns WHERE "
                                              "table_schema = 'public' AND table_name = $1",
                                              table.toStdString()))
            columns.insert(QString::fromUtf8(row[0].c_str()));
        const auto indexes = business->connection().query(
            "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql LIKE 'CREATE INDEX%'",
            {table});
        for (const auto& index : indexes) {
            const QString sql = index.value(QStringLiteral("sql")).text();
            const QString list = sql.mid(sql.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
            for (QString column : list.split(QLatin1Char(','))) {
                column = column.trimmed();
                if (columns.contains(column)) continue;
                columns.insert(column);
                script << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;").arg(table, column);
            }
            script << sql + QLatin1Char(';');
        }
    }
    // One commit for them all: the engine's commits do not wait for the disk either.
    return QStringLiteral("BEGIN;\n") + script.join(QLatin1Char('\n')) + QStringLiteral("\nCOMMIT;\n");
}

void BM_BareCopyOfSameRows(benchmark::State& state)
{
    fillRemote();
    const std::string connection = bench::account().env().server().connectionString(QString::fromStdString(accountName()));
    const QString indexes = bareIndexes();
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = dir.filePath(QStringLiteral("bare.db"));
        QFile::remove(file);
        {
            QProcess make;
            make.start(QStringLiteral("sqlite3"), {file, QStringLiteral("PRAGMA user_version = 1;")});
            make.waitForFinished(-1);
        }
        QString copies, imports;
        for (const QString& table : copiedTables()) {
            const QString csv = dir.filePath(table + QStringLiteral(".csv"));
            copies += QStringLiteral("\\copy public.%1 TO '%2' CSV HEADER\n").arg(table, csv);
            imports += QStringLiteral(".import --csv '%2' %1\n").arg(table, csv);
        }
        imports += indexes;
        state.ResumeTiming();
        QProcess psql;
        psql.start(QStringLiteral("psql"), {QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-v"),
                                            QStringLiteral("ON_ERROR_STOP=1"), QString::fromStdString(connection)});
        psql.write(copies.toUtf8());
        psql.closeWriteChannel();
        psql.waitForFinished(-1);
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
        sqlite.write(imports.toUtf8());
        sqlite.closeWriteChannel();
        sqlite.waitForFinished(-1);
        state.PauseTiming();
        if (psql.exitCode() != 0 || sqlite.exitCode() != 0)
            state.SkipWithError((psql.readAllStandardError() + sqlite.readAllStandardError()).constData());
        QProcess count;
        count.start(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT count(*) FROM invoice_lines;")});
        count.waitForFinished(-1);
        if (count.readAllStandardOutput().trimmed().toLongLong() != kInvoices * kLinesPerInvoice)
            state.SkipWithError("bare import is short");
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_FirstSyncOfGrownAccount)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_BareCopyOfSameRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

int main(int argc, char** argv)
{
    // The typed field is painted into the offscreen platform's backing store unless a display is named.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::accountSlot().reset();
    return 0;
}
