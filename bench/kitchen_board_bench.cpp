// The kitchen board on a file of realistic size (20,000 finished documents
// with 100,000 lines, 40 open kitchen orders of 5 lines each, with tables and
// customers): a full load, the quiet reload when nothing changed (the cost of
// each poll-triggered look), and a till's commit on another connection to the
// board's installed list (median and 95th percentile over 100 orders; aim
// p95 under 1 s). Also an idle board against an idle event loop alone: CPU
// time, wakeups of the thread and bytes read while nothing changes.
#include "app/data/app_database.h"
#include "app/features/kitchen_display/services/kitchen_board_controller.h"
#include "app/features/kitchen_display/services/kitchen_orders_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <sys/resource.h>

using namespace orvo;

namespace {

struct Kitchen {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<AppDatabase> db;
    qint64 nextDate = 2000000;

    Kitchen()
    {
        path = dir.filePath(QStringLiteral("bench.db"));
        db = AppDatabase::open(path);
        auto& c = db->connection();
        c.exec("PRAGMA foreign_keys = OFF");
        c.exec("BEGIN");
        for (int i = 0; i < 200; ++i) {
            c.execute("INSERT INTO contacts (id, name, updated_at) VALUES (?, ?, 0)",
                      {QStringLiteral("c%1").arg(i), QStringLiteral("Customer %1").arg(i)});
        }
        c.execute("INSERT INTO floors (id, name, display_order, updated_at) VALUES ('f', 'F', 0, 0)");
        c.execute("INSERT INTO sections (id, floor_id, name, display_order, updated_at) VALUES ('s', 'f', 'S', 0, 0)");
        for (int t = 0; t < 50; ++t) {
            c.execute("INSERT INTO restaurant_tables (id, section_id, name, updated_at) VALUES (?, 's', ?, 0)",
                      {QStringLiteral("t%1").arg(t), QStringLiteral("T%1").arg(t)});
        }
        for (int i = 0; i < 20050; ++i) {
            const bool open = i >= 20010;
            c.execute("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, preparation_status) "
                      "VALUES (?, ?, ?, 10, 0, 10, ?)",
                      {i + 1, 1000000 + i, QStringLiteral("c%1").arg(i % 200),
                       open ? sql::SqlValue(QStringLiteral("new")) : sql::SqlValue(QStringLiteral("completed"))});
            for (int l = 0; l < 5; ++l) {
                c.execute("INSERT INTO invoice_lines (invoice_id, product_name, quantity, price, taxes, line_total, "
                          "attribute_options, updated_at) VALUES (?, ?, 1, 2, 0, 2, ?, 0)",
                          {i + 1, QStringLiteral("Dish %1").arg(l),
                           QStringLiteral(R"([{"optionId":"a","name":"Large"},{"optionId":"b","name":"No ice"}])")});
            }
            if (open) {
                c.execute("INSERT INTO table_orders (id, table_id, invoice_id, updated_at) VALUES (?, ?, ?, 0)",
                          {QStringLiteral("o%1").arg(i), QStringLiteral("t%1").arg(i % 50), i + 1});
            }
        }
        c.exec("COMMIT");
        c.exec("PRAGMA foreign_keys = ON");
    }
};

Kitchen& kitchen()
{
    static Kitchen k;
    return k;
}

void BM_FullLoad(benchmark::State& state)
{
    auto connection = KitchenOrdersService::openUserFile(kitchen().path);
    const KitchenOrdersService service(*connection);
    for (auto _ : state) {
        auto orders = service.openOrders(true);
        service.loadDetails(orders);
        benchmark::DoNotOptimize(orders);
    }
}
BENCHMARK(BM_FullLoad)->Unit(benchmark::kMillisecond);

void BM_QuietReloadUnchanged(benchmark::State& state)
{
    auto connection = KitchenOrdersService::openUserFile(kitchen().path);
    const KitchenOrdersService service(*connection);
    for (auto _ : state) benchmark::DoNotOptimize(service.openOrders(true));
}
BENCHMARK(BM_QuietReloadUnchanged)->Unit(benchmark::kMicrosecond);

void BM_PollUnchanged(benchmark::State& state)
{
    auto connection = KitchenOrdersService::openUserFile(kitchen().path);
    for (auto _ : state) benchmark::DoNotOptimize(connection->dataVersion());
}
BENCHMARK(BM_PollUnchanged)->Unit(benchmark::kMicrosecond);

// The till commits on its own connection; the board, on another, installs the
// new order at its next poll. The time from commit to install, per order.
void BM_TillCommitToBoard(benchmark::State& state)
{
    Kitchen& k = kitchen();
    auto connection = KitchenOrdersService::openUserFile(k.path);
    KitchenBoardController board([&]() -> sql::Connection& { return *connection; });
    int installs = 0;
    QObject::connect(&board, &KitchenBoardController::installed, [&] { ++installs; });
    board.start(false);
    (void)QTest::qWaitFor([&] { return installs > 0; });
    std::vector<double> ms;
    for (auto _ : state) {
        const int before = installs;
        QElapsedTimer clock;
        clock.start();
        k.db->connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, "
                                   "preparation_status) VALUES (?, 'c1', 1, 0, 1, 'new')",
                                   {k.nextDate++});
        if (!QTest::qWaitFor([&] { return installs > before; }, 5000)) state.SkipWithError("no install");
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000.0);
        ms.push_back(elapsed);
        // Completed again, so every order arrives on a board of the same size.
        state.PauseTiming();
        k.db->connection().execute("UPDATE invoices SET preparation_status = 'completed' WHERE id = ?",
                                   {k.db->connection().lastInsertRowId()});
        (void)QTest::qWaitFor([&] { return installs > before + 1; }, 5000);
        state.ResumeTiming();
    }
    board.stop();
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
    }
}
BENCHMARK(BM_TillCommitToBoard)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

struct IdleUse {
    double cpuMs = 0;
    double wakeups = 0;  // the thread's voluntary context switches
    double readChars = 0;
};

IdleUse idleUseNow()
{
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    rusage thread{};
    getrusage(RUSAGE_THREAD, &thread);
    IdleUse use;
    use.cpuMs = double(self.ru_utime.tv_sec + self.ru_stime.tv_sec) * 1e3 +
                double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e3;
    use.wakeups = double(thread.ru_nvcsw);
    QFile io(QStringLiteral("/proc/self/io"));
    if (io.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar:")) use.readChars = line.mid(6).trimmed().toDouble();
    }
    return use;
}

// The event loop left alone for ORVO_IDLE_SECONDS (60 by default), with the
// board started on the file (1) or without it (0), once the board has settled.
void BM_IdleBoard(benchmark::State& state)
{
    const int seconds = qEnvironmentVariableIntValue("ORVO_IDLE_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("ORVO_IDLE_SECONDS") : 60;
    Kitchen& k = kitchen();
    auto connection = KitchenOrdersService::openUserFile(k.path);
    std::unique_ptr<KitchenBoardController> board;
    if (state.range(0) == 1) {
        board = std::make_unique<KitchenBoardController>([&]() -> sql::Connection& { return *connection; });
        int installs = 0;
        QObject::connect(board.get(), &KitchenBoardController::installed, [&] { ++installs; });
        board->start(false);
        (void)QTest::qWaitFor([&] { return installs > 0; });
        // The few quick looks after the start are over once it stops polling.
        (void)QTest::qWaitFor([&] { return !board->isPolling(); }, 10000);
    }
    IdleUse used;
    for (auto _ : state) {
        const IdleUse before = idleUseNow();
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        const IdleUse after = idleUseNow();
        used = {after.cpuMs - before.cpuMs, after.wakeups - before.wakeups, after.readChars - before.readChars};
    }
    if (board) board->stop();
    state.counters["cpu_ms"] = used.cpuMs;
    state.counters["wakeups"] = used.wakeups;
    state.counters["read_chars"] = used.readChars;
}
BENCHMARK(BM_IdleBoard)->ArgName("board")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
