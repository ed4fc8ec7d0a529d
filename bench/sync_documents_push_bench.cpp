// A day offline: the push of 1,000 invoices of 10 lines (and of 2,000 of 5)
// through the invoice service (customer, warehouse, product and package
// checks, server ids kept before sending, documents sent several to a remote
// transaction, marks of unchanged rows) against the same documents sent bare,
// one transaction each, without any dependency check or id reservation. On
// the test cluster.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/sync/postgres_invoice_sync_service.h"
#include "app/services/sync/push_mark.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/sync_run.h"
#include "bench/sync_bench_support.h"
#include "tests/services/sync/sync_test_env.h"

#include <QCoreApplication>

#include <pqxx/pqxx>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

// The shape of the day's documents: 1,000 of 10 lines, or as a benchmark's arguments say (2,000 of 5).
int gDocuments = 1000;
int gLinesEach = 10;

// Called by a benchmark before its loop, because newDevice and checkPushed read the shape from
// these globals and not from the state. Args({1000, 10}) and Args({2000, 5}) both come to 10,000
// lines, so the two shapes differ in the number of documents and not in the number of lines.
void takeShape(const benchmark::State& state)
{
    gDocuments = int(state.range(0));
    gLinesEach = int(state.range(1));
}
// The same three ids go into the server tables and into the device file, so every invoice and line
// made here points at rows that exist on both sides.
const QString kCustomer = QStringLiteral("6f1c2d3e-0000-4000-8000-000000000001");
const QString kWarehouse = QStringLiteral("6f1c2d3e-0000-4000-8000-000000000002");
const QString kProduct = QStringLiteral("6f1c2d3e-0000-4000-8000-000000000003");

// Brings the server back to three parent rows and no invoices, so what an earlier iteration sent
// can't be counted in the next one.
void resetRemote()
{
    auto c = bench::account().connect();
    // PostgreSQL refuses to truncate a table that a foreign key points at unless the referencing
    // table goes with it; CASCADE also empties referencing tables that are not named here.
    test::execute(*c, "TRUNCATE public.invoices, public.invoice_lines, public.warehouse_stock, public.warehouses, "
                      "public.products, public.contacts CASCADE");
    test::execute(*c, "INSERT INTO public.contacts (id, name) VALUES ('" + kCustomer.toStdString() + "', 'C')");
    test::execute(*c, "INSERT INTO public.warehouses (id, name, code) VALUES ('" + kWarehouse.toStdString() + "', 'W', 'W')");
    test::execute(*c, "INSERT INTO public.products (id, name) VALUES ('" + kProduct.toStdString() + "', 'P')");
}

// Runs inside the timed loop, so it stops the clock itself and starts it again just before
// returning. Server and device are both rebuilt, which gives each iteration the full set of unsent
// documents.
test::Device newDevice(benchmark::State& state, const char* name)
{
    state.PauseTiming();
    resetRemote();
    const test::Device device(bench::freshPath(QString::fromLatin1(name)));
    device.run([](AppDatabase& db) {
        auto& c = db.connection();
        // One transaction around all the inserts; otherwise SQLite would commit each of the more
        // than 10,000 statements by itself.
        sql::Transaction tx(c);
        // The parents are stored as already pushed, while the invoices below get is_pushed = 0 and
        // so are the ones waiting to be sent.
        c.execute("INSERT INTO contacts (id, name, is_pushed) VALUES (?, 'C', 1)", {kCustomer});
        c.execute("INSERT INTO warehouses (id, name, code, is_pushed) VALUES (?, 'W', 'W', 1)", {kWarehouse});
        c.execute("INSERT INTO products (id, name, price, cost, is_pushed) VALUES (?, 'P', 1, 1, 1)", {kProduct});
        const qint64 at = QDateTime::currentSecsSinceEpoch();
        for (int i = 0; i < gDocuments; ++i) {
            c.execute("INSERT INTO invoices (date, customer_id, warehouse_id, subtotal, tax, total, order_type, updated_at, "
                      "is_pushed) VALUES (?, ?, ?, 10, 0, 10, 'posOrder', ?, 0)",
                      {sql::SqlValue(at), kCustomer, kWarehouse, sql::SqlValue(at)});
            // Has to be read before the lines go in, since each line insert changes
            // last_insert_rowid().
            const qint64 id = c.queryValue("SELECT last_insert_rowid()")->integer();
            for (int l = 0; l < gLinesEach; ++l)
                c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, "
                          "line_total, updated_at) VALUES (?, ?, 'P', 1, 1, 0, 1, ?)",
                          {sql::SqlValue(id), kProduct, sql::SqlValue(at)});
        }
        tx.commit();
    });
    state.ResumeTiming();
    return device;
}

// Compares the server's line count with the current shape, outside the timing: 1,000 documents of
// 10 lines must give the text "10000". It relies on resetRemote having emptied the table earlier
// in the same iteration.
void checkPushed(benchmark::State& state)
{
    state.PauseTiming();
    auto c = bench::account().connect();
    if (test::queryText(*c, "SELECT count(*) FROM public.invoice_lines") != QString::number(gDocuments * gLinesEach))
        throw std::runtime_error("the push left lines behind");
    state.ResumeTiming();
}

void BM_InvoiceServicePush(benchmark::State& state)
{
    takeShape(state);
    for (auto _ : state) {
        const test::Device device = newDevice(state, "service.db");
        device.run([](AppDatabase& db) {
            // The run stays in scope for the whole service call; making and ending it is part of
            // the measured time, as is the pull that comes before the push.
            const SyncRun run(&db, {});
            PostgresInvoiceSyncService(db).pullThenPush();
        });
        checkPushed(state);
    }
}

// The same document writes, one transaction each, sent bare.
void BM_BareDocumentTransactions(benchmark::State& state)
{
    takeShape(state);
    for (auto _ : state) {
        const test::Device device = newDevice(state, "bare.db");
        device.run([](AppDatabase& db) {
            auto& c = db.connection();
            // Opened once per iteration, inside the timing, and shared by all the documents, so
            // the connection's cost is spread over them.
            const auto remote = SyncConnection::open();
            for (const auto& inv : c.query("SELECT id, customer_id, warehouse_id, updated_at FROM invoices WHERE is_pushed = 0")) {
                const qint64 id = inv.valueAt(0).integer();
                // A transaction per document: with 10 lines that is 11 inserts, each waiting for
                // its own reply, and then a commit.
                pqxx::work tx(*remote);
                // The server picks the id, and RETURNING brings it back because the line inserts
                // below need it. exec_params1 throws unless exactly one row is returned.
                const qint64 remoteId =
                    tx.exec_params1("INSERT INTO public.invoices (customer_id, warehouse_id, subtotal, tax, total, "
                                    "order_type) VALUES ($1, $2, 10, 0, 10, 'posOrder') RETURNING id",
                                    inv.valueAt(1).text().toStdString(), inv.valueAt(2).text().toStdString())[0]
                        .as<long long>();
                // The lines are looked up by the local invoice id but sent under the remote one.
                for (const auto& line : c.query("SELECT product_id FROM invoice_lines WHERE invoice_id = ?", {sql::SqlValue(id)}))
                    tx.exec_params("INSERT INTO public.invoice_lines (invoice_id, product_id, product_name, quantity, "
                                   "price, taxes, line_total) VALUES ($1, $2, 'P', 1, 1, 0, 1)",
                                   remoteId, line.valueAt(0).text().toStdString());
                // The remote commit comes before the local marks. In the other order, a failed
                // commit would leave an invoice marked as pushed that the server never stored.
                tx.commit();
                // The remote id and the marks of the invoice and its lines are saved together, so
                // the file can't hold one without the others.
                sql::Transaction local(c);
                c.execute("UPDATE invoices SET remote_id = ?, is_pushed = 1 WHERE id = ?",
                          {sql::SqlValue(remoteId), sql::SqlValue(id)});
                c.execute("UPDATE invoice_lines SET is_pushed = 1 WHERE invoice_id = ?", {sql::SqlValue(id)});
                local.commit();
            }
        });
        checkPushed(state);
    }
}

// The local marks of a push of those documents alone: each row as sent,
// every column compared (what the push does), against the marks by stamp only
// that the push used to leave. Their difference is the cost of the sound mark.
void markDocuments(benchmark::State& state, bool asSent)
{
    // The marks benchmarks are registered without arguments, so the shape is set here; state.range
    // would have nothing to read, and the globals may still hold another benchmark's shape.
    gDocuments = 1000;
    gLinesEach = 10;
    for (auto _ : state) {
        const test::Device device = newDevice(state, asSent ? "marks_sent.db" : "marks_stamp.db");
        device.run([&](AppDatabase& db) {
            auto& c = db.connection();
            // All columns are read, because the as-sent mark compares the whole row. Both variants
            // pay for this reading, so it drops out of their difference.
            for (const auto& inv : c.query("SELECT * FROM invoices WHERE is_pushed = 0")) {
                const SyncRow invoice = sync_sql::toSyncRow(inv);
                std::vector<SyncRow> lines;
                for (const auto& r : c.query("SELECT * FROM invoice_lines WHERE invoice_id = ? ORDER BY id",
                                             {sql::SqlValue(invoice.value(QStringLiteral("id")).toLongLong())}))
                    lines.push_back(sync_sql::toSyncRow(r));
                // One local transaction per document, covering its lines first and then the
                // invoice, in both variants.
                sql::Transaction local(c);
                for (const SyncRow& l : lines) {
                    if (asSent) {
                        (void)push_mark::markIfUnchanged(c, QStringLiteral("invoice_lines"), l);
                        continue;
                    }
                    // IS and not =, because a null deleted_at compared with = yields null and the
                    // row would never match. With IS, null matches null, and the row is marked
                    // only if the listed columns still hold the values read above.
                    c.execute("UPDATE invoice_lines SET is_pushed = 1 WHERE id = ? AND updated_at IS ? AND deleted_at IS ? "
                              "AND quantity IS ? AND received_quantity IS ?",
                              {sync_sql::localId(l.value(QStringLiteral("id"))), sync_values::toLocal(l.value(QStringLiteral("updated_at"))),
                               sync_values::toLocal(l.value(QStringLiteral("deleted_at"))),
                               sync_values::toLocal(l.value(QStringLiteral("quantity"))),
                               sync_values::toLocal(l.value(QStringLiteral("received_quantity")))});
                }
                if (asSent)
                    (void)push_mark::markIfUnchanged(c, QStringLiteral("invoices"), invoice);
                else
                    c.execute("UPDATE invoices SET is_pushed = 1 WHERE id = ? AND updated_at IS ? AND deleted_at IS ?",
                              {sync_sql::localId(invoice.value(QStringLiteral("id"))),
                               sync_values::toLocal(invoice.value(QStringLiteral("updated_at"))),
                               sync_values::toLocal(invoice.value(QStringLiteral("deleted_at")))});
                local.commit();
            }
            // The results of the single marks are ignored, so this count stands in for them: a
            // line whose mark was refused still has is_pushed = 0 and stops the benchmark.
            if (c.queryValue("SELECT count(*) FROM invoice_lines WHERE is_pushed = 0")->integer() != 0)
                throw std::runtime_error("a mark was refused");
        });
    }
}

void BM_MarksAsSent(benchmark::State& state)
{
    markDocuments(state, true);
}

void BM_MarksByStampOnly(benchmark::State& state)
{
    markDocuments(state, false);
}

}  // namespace

// The iteration count is fixed because each iteration rebuilds server and device outside the
// timing, and the library, choosing by measured time alone, could ask for many such rebuilds.
BENCHMARK(BM_MarksAsSent)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MarksByStampOnly)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_InvoiceServicePush)->Unit(benchmark::kMillisecond)->Iterations(2)->Args({1000, 10})->Args({2000, 5});
BENCHMARK(BM_BareDocumentTransactions)->Unit(benchmark::kMillisecond)->Iterations(2)->Args({1000, 10})->Args({2000, 5});

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The account is made on first use, so when a filter selects no benchmark the slot is still
    // empty and the reset does nothing.
    bench::accountSlot().reset();
    return 0;
}
