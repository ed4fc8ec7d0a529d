// The stock pull on the test cluster: 10,000 stock rows (100 warehouses by 100
// products) into a business file that has the warehouses and products,
// through the stock service (product check, natural-key upsert, the local
// count kept by last-write-wins) against the engine's plain pull of the same
// rows (same columns, keyed by id, no row hook).
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/warehouse_stock_sync_service.h"
#include "bench/sync_bench_support.h"
#include "tests/services/sync/sync_test_env.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QUuid>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

// Warehouses and products per side, so 100 * 100 = 10,000 stock rows. The SQL in fillRemote spells
// out its own 100 and has to change together with this.
constexpr int kSide = 100;

// Fills the server once per program; both benchmarks only pull, so they can share the same rows.
void fillRemote()
{
    static bool filled = false;
    if (filled) return;
    filled = true;
    auto c = bench::account().connect();
    test::execute(*c, "TRUNCATE public.warehouse_stock, public.warehouses, public.products CASCADE");
    // md5 gives 32 hex digits, which PostgreSQL casts to a uuid. The ids are thus fixed by the
    // number alone, and newDevice can work them out without asking the server.
    test::execute(*c, "INSERT INTO public.products (id, name) SELECT md5('p' || g)::uuid, 'Product ' || g "
                      "FROM generate_series(1, 100) g");
    test::execute(*c, "INSERT INTO public.warehouses (id, name, code) SELECT md5('w' || g)::uuid, 'W ' || g, 'W' || g "
                      "FROM generate_series(1, 100) g");
    test::execute(*c, "INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) "
                      "SELECT w.id, p.id, 5 FROM public.warehouses w CROSS JOIN public.products p");
}

// A business file with the warehouses and products, made before the timing starts.
test::Device newDevice(benchmark::State& state, const char* name)
{
    state.PauseTiming();
    const test::Device device(bench::freshPath(QString::fromLatin1(name)));
    device.run([](AppDatabase& db) {
        auto& c = db.connection();
        sql::Transaction tx(c);
        for (int i = 1; i <= kSide; ++i) {
            // md5(prefix || i)::uuid, as the server made them.
            const auto id = [i](const char* prefix) {
                // MD5 yields 16 bytes and fromRfc4122 takes them in order, which gives the same
                // uuid as the server's cast of the hex text. Without braces, the string also has
                // the form PostgreSQL prints.
                return QUuid::fromRfc4122(QCryptographicHash::hash(QByteArray(prefix) + QByteArray::number(i),
                                                                   QCryptographicHash::Md5))
                    .toString(QUuid::WithoutBraces);
            };
            const QString p = id("p");
            const QString w = id("w");
            // Products and warehouses are stored as already pushed, under the ids that the pulled
            // stock rows refer to.
            c.execute("INSERT INTO products (id, name, price, cost, is_pushed) VALUES (?, ?, 1, 1, 1)",
                      {p, QStringLiteral("Product %1").arg(i)});
            c.execute("INSERT INTO warehouses (id, name, code, is_pushed) VALUES (?, ?, ?, 1)",
                      {w, QStringLiteral("W %1").arg(i), QStringLiteral("W%1").arg(i)});
        }
        tx.commit();
    });
    state.ResumeTiming();
    return device;
}

// Each iteration starts from a new file with no stock in it, so all 10,000 rows are stored afresh.
// The row count is checked with the clock stopped.
void BM_StockPull(benchmark::State& state)
{
    fillRemote();
    for (auto _ : state) {
        const test::Device device = newDevice(state, "stock.db");
        device.run([](AppDatabase& db) { WarehouseStockSyncService(db).pull(); });
        state.PauseTiming();
        device.run([](AppDatabase& db) {
            if (db.connection().queryValue("SELECT count(*) FROM warehouse_stock")->integer() != kSide * kSide)
                throw std::runtime_error("stock pull stored the wrong number of rows");
        });
        state.ResumeTiming();
    }
}

void BM_EnginePlainPull(benchmark::State& state)
{
    fillRemote();
    for (auto _ : state) {
        const test::Device device = newDevice(state, "plain.db");
        device.run([](AppDatabase& db) {
            // Works on its own copy of the service's configuration, so both benchmarks start from
            // the same table description and the edits below stay in this one.
            SyncTableConfig c = *WarehouseStockSyncService(db).config();
            // Keeps the first nine columns by position, so this depends on the order of the
            // service's column list.
            c.columns = c.columns.mid(0, 9);
            c.mapRemoteRow = {};
            c.buildPushSql = {};
            // With the match and conflict columns unset, the natural key is out of play and rows
            // are keyed by id.
            c.uuidMatchColumns.reset();
            c.localConflictColumns.reset();
            c.pulledLocalColumns.reset();
            BaseSyncService(db, QStringLiteral("warehouse_stock"), c).pull();
        });
    }
}

}  // namespace

// Three iterations each, since every one builds a new business file outside the timing.
BENCHMARK(BM_StockPull)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EnginePlainPull)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::accountSlot().reset();
    return 0;
}
