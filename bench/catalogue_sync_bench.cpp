// The catalogue's first pull on the test cluster: 20,000 contacts and 20,000
// products into a new business file through the contacts and products runs
// (id alignment check, row hooks, vendor and price pulls, empty pushes)
// against the engine's bare pull of the same rows (same tables and columns,
// no hooks, no alignment). And the products' push of 5,000 products made on
// this device (an import), and of 5,000 contacts made here (one in ten in a
// group already on the server; /1: one of them refused by a server check),
// with the server's transaction ids each used:
// one per remote transaction or written savepoint, so a push row by row shows
// as thousands.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/catalogue_sync_services.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "app/services/sync/postgres_product_sync_service.h"
#include "bench/sync_bench_support.h"
#include "tests/services/sync/sync_test_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

// Both pull benchmarks call this, and the static flag lets just the first call write the rows, so
// the second finds them ready and pulls the same ones. The flag is not reset when a push benchmark
// truncates the tables, so the fill has to come after the pushes.
void fillRemote()
{
    static bool filled = false;
    if (filled) return;
    filled = true;
    auto c = bench::account().connect();
    // CASCADE is needed because Postgres refuses to truncate a table that a foreign key points at;
    // it empties the referencing tables too.
    test::execute(*c, "TRUNCATE public.contacts, public.products CASCADE");
    test::execute(*c, "INSERT INTO public.contacts (id, name, phone_number, email, is_customer) "
                      "SELECT gen_random_uuid(), 'Contact ' || g, '+961 3 ' || g, 'c' || g || '@x.lb', true "
                      "FROM generate_series(1, 20000) g");
    // The remainders spread the figures: g = 125 gets price 25, cost 5 and stock 25.
    test::execute(*c, "INSERT INTO public.products (id, name, barcode, price, cost, category, stock_qty) "
                      "SELECT gen_random_uuid(), 'Product ' || g, 'B' || g, g % 50, g % 30, 'cat', g % 100 "
                      "FROM generate_series(1, 20000) g");
}

// A new business file made before the timing starts.
test::Device newDevice(benchmark::State& state, const char* name)
{
    state.PauseTiming();
    const test::Device device(bench::freshPath(QString::fromLatin1(name)));
    // Reading the version is enough work to have the file opened, so that cost falls in the pause
    // and not in the measured pull.
    device.run([](AppDatabase& db) { (void)db.connection().userVersion(); });
    state.ResumeTiming();
    return device;
}

// Each iteration starts from a new file, otherwise the second pull would find the rows already
// there. One services object runs both tables, contacts before products.
void BM_CatalogueFirstPull(benchmark::State& state)
{
    fillRemote();
    for (auto _ : state) {
        const test::Device device = newDevice(state, "catalogue.db");
        device.run([](AppDatabase& db) {
            CatalogueSyncServices services(db, {});
            services.contacts().pullThenPush();
            services.products().pullThenPush({}, {});
        });
    }
}

// Starts from the configurations the real services use, so tables and columns stay equal to the
// full run's, then strips them down. The difference between the two benchmarks is then the cost of
// the services around the engine.
void BM_EngineBarePull(benchmark::State& state)
{
    fillRemote();
    for (auto _ : state) {
        const test::Device device = newDevice(state, "bare.db");
        device.run([](AppDatabase& db) {
            // These are copies held by value: they outlive the temporary service they came from
            // and can be edited below.
            SyncTableConfig contacts = *PostgresContactsSyncService(db, {}, {}).config();
            SyncTableConfig products = *PostgresProductSyncService(db).config();
            for (SyncTableConfig* c : {&contacts, &products}) {
                // From here on everything that would run the services' own code per row or follow
                // a reference to another table is cleared; what is left is the plain column copy.
                c->mapRemoteRow = {};
                c->buildPushSql = {};
                c->onPushRecordError = {};
                c->pulledLocalColumns.reset();
                c->foreignKeys.clear();
            }
            // Calls pull() alone, as the bare figure has no push in it.
            BaseSyncService(db, QStringLiteral("contacts"), contacts).pull();
            BaseSyncService(db, QStringLiteral("products"), products).pull();
        });
    }
}

constexpr int kPushedProducts = 5'000;

// txid_current() gives the asking transaction an id of its own, so every call uses one up. The
// counter belongs to the whole server: other clients' writing transactions between two calls are
// counted too.
long long serverXid()
{
    auto c = bench::account().connect();
    pqxx::work tx(*c);
    return tx.exec1("SELECT txid_current()")[0].as<long long>();
}

// The products are made once, before the loop; each iteration empties the server and marks them
// unpushed again, so it always pushes the full 5,000.
void BM_ProductPush(benchmark::State& state)
{
    const test::Device device(bench::freshPath(QStringLiteral("imported.db")));
    device.run([](AppDatabase& db) {
        // One transaction for all the inserts; without it SQLite would commit every row by itself.
        sql::Transaction t(db.connection());
        for (int i = 0; i < kPushedProducts; ++i)
            db.connection().execute("INSERT INTO products (id, name, barcode, price, cost, stock_qty, "
                                    "display_stock_qty, updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                    "1700000000, 0)",
                                    {QUuid::createUuid().toString(QUuid::WithoutBraces),
                                     QStringLiteral("Imported %1").arg(i), QStringLiteral("I%1").arg(i), i % 50,
                                     i % 30, i % 100, i % 100});
        t.commit();
    });
    long long xids = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto c = bench::account().connect();
            test::execute(*c, "TRUNCATE public.products CASCADE");
        }
        device.run([](AppDatabase& db) {
            // Marks every product as waiting and drops the stored sync state, so nothing kept from
            // the previous iteration shortens this one.
            db.connection().exec("UPDATE products SET is_pushed = 0; DELETE FROM sync_states;");
        });
        const long long before = serverXid();
        state.ResumeTiming();
        device.run([](AppDatabase& db) { CatalogueSyncServices(db, {}).products().pullThenPush({}, {}); });
        state.PauseTiming();
        // The extra 1 is the second reading's own id: with before = 100 and a push using 101 to
        // 103, the second call returns 104, and 104 - 100 - 1 = 3. The value is overwritten each
        // time, so the counter shows the last iteration.
        xids = serverXid() - before - 1;
        auto c = bench::account().connect();
        pqxx::work tx(*c);
        // Counted over a separate connection, which sees committed rows only.
        const auto onServer = tx.exec1("SELECT count(*) FROM public.products")[0].as<long long>();
        if (onServer != kPushedProducts) state.SkipWithError("not every product reached the server");
        state.ResumeTiming();
    }
    state.counters["server_xids"] = double(xids);
    state.counters["rows"] = kPushedProducts;
}

constexpr int kPushedContacts = 5'000;

// Argument 0 pushes contacts the server accepts; argument 1 adds a check that refuses one, to show
// what a single bad row costs the others.
void BM_ContactPush(benchmark::State& state)
{
    const bool oneRefused = state.range(0) == 1;
    const test::Device device(bench::freshPath(QStringLiteral("contacts.db")));
    device.run([](AppDatabase& db) {
        sql::Transaction t(db.connection());
        // The group is stored as already pushed; its server id is filled in for each iteration
        // below.
        db.connection().execute("INSERT INTO \"groups\" (name, is_pushed) VALUES ('Regulars', 1)");
        // Read before the contacts go in, as later inserts would replace the last row id.
        const qint64 group = db.connection().lastInsertRowId();
        // Contacts 0, 10, 20 and so on get the group, 500 in all; the others get NULL.
        for (int i = 0; i < kPushedContacts; ++i)
            db.connection().execute("INSERT INTO contacts (id, name, phone_number, email, is_customer, group_id, "
                                    "updated_at, is_pushed) VALUES (?, ?, ?, ?, 1, ?, 1700000000, 0)",
                                    {QUuid::createUuid().toString(QUuid::WithoutBraces),
                                     QStringLiteral("Made here %1").arg(i), QStringLiteral("+961 70 %1").arg(i),
                                     QStringLiteral("m%1@x.lb").arg(i),
                                     i % 10 == 0 ? sql::SqlValue(group) : sql::SqlValue()});
        t.commit();
    });
    long long xids = 0;
    for (auto _ : state) {
        state.PauseTiming();
        long long groupId = 0;
        {
            auto c = bench::account().connect();
            // Has to come before the check is added: Postgres tests existing rows against a new
            // check, and a run with argument 0 leaves 'Made here 2500' on the server.
            test::execute(*c, "TRUNCATE public.contacts CASCADE");
            // Dropped even when no refusal is wanted, since an earlier iteration may have left it
            // and adding the same name twice fails.
            test::execute(*c, "ALTER TABLE public.contacts DROP CONSTRAINT IF EXISTS bench_refused");
            if (oneRefused)
                test::execute(*c, "ALTER TABLE public.contacts ADD CONSTRAINT bench_refused CHECK (name <> 'Made here 2500')");
            pqxx::work tx(*c);
            // The update changes nothing, but it makes RETURNING give the id when the group exists
            // already; DO NOTHING would return no row then.
            groupId = tx.exec1("INSERT INTO public.groups (name) VALUES ('Regulars') ON CONFLICT (name) DO UPDATE "
                               "SET name = excluded.name RETURNING id")[0].as<long long>();
            // Without the commit the transaction is rolled back at the end of the block and
            // groupId would name no group.
            tx.commit();
        }
        device.run([groupId](AppDatabase& db) {
            // Ties the local group to the server's row, so the pushed contacts can refer to it.
            db.connection().execute("UPDATE \"groups\" SET remote_id = ?", {sql::SqlValue(groupId)});
            db.connection().exec("UPDATE contacts SET is_pushed = 0; DELETE FROM sync_states;");
        });
        const long long before = serverXid();
        state.ResumeTiming();
        // Push without a pull, so the measured time holds no fetching of contacts first.
        device.run([](AppDatabase& db) { CatalogueSyncServices(db, {}).contacts().push(); });
        state.PauseTiming();
        xids = serverXid() - before - 1;
        auto c = bench::account().connect();
        pqxx::work tx(*c);
        const auto onServer = tx.exec1("SELECT count(*) FROM public.contacts")[0].as<long long>();
        // With the check in place 4,999 must arrive: the refused contact may not hold back the
        // rest.
        if (onServer != kPushedContacts - (oneRefused ? 1 : 0)) state.SkipWithError("a contact missing on the server");
        state.ResumeTiming();
    }
    {
        auto c = bench::account().connect();
        // The account's tables are shared by the benchmarks, so the check must not outlive this
        // one.
        test::execute(*c, "ALTER TABLE public.contacts DROP CONSTRAINT IF EXISTS bench_refused");
    }
    state.counters["server_xids"] = double(xids);
    state.counters["rows"] = kPushedContacts;
}

}  // namespace

// The library runs these in the order of registration: the pushes truncate the tables, so the
// pulls, which need the 20,000 rows, come after them.
BENCHMARK(BM_ProductPush)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ContactPush)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatalogueFirstPull)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineBarePull)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Let go here, while the application object still exists, and not during static destruction
    // after main.
    bench::accountSlot().reset();
    return 0;
}
