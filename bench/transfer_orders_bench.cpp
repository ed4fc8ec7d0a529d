// The transfers page offscreen on a business file of 5,000 transfer orders
// between 8 warehouses: its load (a worker reads the orders and the warehouse
// names until the list is applied) against the bare SQL of the same rows on a
// worker's own connection, and
// the first paint after it. The aim is a load at most twice the SQL and a
// first paint under 16 ms.
#include "app/data/app_database.h"
#include "app/features/warehouse/pages/transfer_order_list_model.h"
#include "app/features/warehouse/pages/transfer_orders_page.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"
#include "base/sqlite/transaction.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <sqlite3.h>

using namespace orvo;

namespace {

constexpr int kOrders = 5'000;
constexpr int kWarehouses = 8;

struct TransferBenchFile {
    QTemporaryDir dir;

    TransferBenchFile()
    {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("bench"));
        auto& c = AppDatabase::getInstance().connection();
        sql::Transaction write(c);
        for (int w = 0; w < kWarehouses; ++w) {
            c.execute("INSERT INTO warehouses (id, name, code) VALUES (?, ?, ?)",
                      {QStringLiteral("w%1").arg(w), QStringLiteral("Warehouse %1").arg(w), QStringLiteral("W%1").arg(w)});
        }
        const char* statuses[] = {"draft", "requested", "approved", "in_transit",
                                  "partial_received", "received", "completed", "cancelled"};
        for (int i = 0; i < kOrders; ++i) {
            c.execute("INSERT INTO transfer_orders (id, transfer_number, source_warehouse_id, destination_warehouse_id, "
                      "status, reason, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'Restock', ?, ?)",
                      {QStringLiteral("t%1").arg(i), QStringLiteral("TRF-1734480000000-%1").arg(i + 1),
                       QStringLiteral("w%1").arg(i % kWarehouses), QStringLiteral("w%1").arg((i + 1) % kWarehouses),
                       statuses[i % 8], 1734480000 + i, 1734480000 + i});
        }
        write.commit();
    }
};

TransferBenchFile& transferFile()
{
    static TransferBenchFile file;
    return file;
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

void waitLoaded(TransferOrdersPage& page)
{
    while (page.isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Every column of every row as a value of its stored type, straight from the
// statement: what any reader of these rows must at least do.
qint64 readAll(sql::Connection& c, const char* query)
{
    qint64 cells = 0;
    auto statement = c.prepare(query);
    while (statement->step()) {
        for (int i = 0; i < statement->columnCount(); ++i) {
            switch (statement->columnType(i)) {
            case SQLITE_INTEGER: cells += statement->columnInt64(i) != 0; break;
            case SQLITE_FLOAT: cells += statement->columnDouble(i) != 0.0; break;
            case SQLITE_TEXT: cells += statement->columnText(i).size(); break;
            default: break;
            }
        }
    }
    statement->reset();
    return cells;
}

void BM_TransfersBareSql(benchmark::State& state)
{
    transferFile();
    const QString path = AppDatabase::getInstance().connection().path();
    for (auto _ : state) {
        // A worker reads on a connection of its own, as the page's does.
        const auto db = AppDatabase::open(path);
        qint64 cells = readAll(db->connection(),
                               "SELECT * FROM transfer_orders WHERE deleted_at IS NULL ORDER BY created_at DESC, rowid DESC");
        cells += readAll(db->connection(), "SELECT id, name FROM warehouses WHERE deleted_at IS NULL");
        db->connection().close();
        benchmark::DoNotOptimize(cells);
    }
}

// What the page's worker pays before and after its reads: its own connection.
void BM_TransfersWorkerConnection(benchmark::State& state)
{
    transferFile();
    const QString path = AppDatabase::getInstance().connection().path();
    for (auto _ : state) {
        const auto db = AppDatabase::open(path);
        benchmark::DoNotOptimize(db->connection().userVersion());
        db->connection().close();
    }
}

void BM_TransfersPageLoad(benchmark::State& state)
{
    transferFile();
    TransferOrdersPage page(AppDatabase::getInstance());
    page.resize(1200, 800);
    page.show();
    waitLoaded(page);
    for (auto _ : state) {
        page.loadTransfers();
        waitLoaded(page);
    }
    if (page.model()->rowCount() != kOrders) state.SkipWithError("not every order listed");
}

void BM_TransfersFirstPaint(benchmark::State& state)
{
    transferFile();
    std::vector<double> frames;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<TransferOrdersPage>(AppDatabase::getInstance());
        page->resize(1200, 800);
        page->show();
        waitLoaded(*page);
        state.ResumeTiming();
        QElapsedTimer paint;
        paint.start();
        page->list()->viewport()->repaint();
        frames.push_back(msSince(paint));
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["slowest_ms"] = frames.back();
}

}  // namespace

BENCHMARK(BM_TransfersBareSql)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TransfersWorkerConnection)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TransfersPageLoad)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TransfersFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvo::test::applyTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AppDatabase::closeDatabase();
    return 0;
}
