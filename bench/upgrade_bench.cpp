// Upgrading a business file of version 111 to the current version: 2,000
// contacts, 500 products, 50,000 invoices with 200,000 lines (four each, a
// few of them duplicated copies), all carried through the text ids, the
// warehouse, the rebuilds and the invoice merge. Each step is one transaction.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/data/upgrade/upgrade_runner.h"
#include "tests/data/upgrade/legacy_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

constexpr int kContacts = 2'000;
constexpr int kProducts = 500;
constexpr int kInvoices = 50'000;
constexpr int kLinesPerInvoice = 4;

void removeFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
    QFile::remove(UpgradeRunner::backupPathFor(path, 111));
}

// The small version-111 file of the tests, grown to the sizes above.
void createLargeFile(const QString& path)
{
    removeFiles(path);
    test::LegacyFiles::create(path, 111);
    sql::Connection c(path, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
    sql::Transaction tx(c);
    auto contact = c.prepare("INSERT INTO contacts (id, remote_id, name, updated_at) VALUES (?, ?, ?, 1600000000)");
    for (int i = 100; i < 100 + kContacts; ++i) {
        contact->bind(1, i);
        if (i % 2) contact->bind(2, i + 10'000);
        else contact->bindNull(2);
        contact->bind(3, QStringLiteral("Contact %1").arg(i));
        (void)contact->run();
        contact->reset();
    }
    auto product = c.prepare("INSERT INTO products (id, barcode, name, price, cost, stock_qty) VALUES (?, ?, ?, 3, 1, ?)");
    for (int i = 100; i < 100 + kProducts; ++i) {
        product->bindAll({i, QStringLiteral("B%1").arg(i), QStringLiteral("Product %1").arg(i), i % 7});
        (void)product->run();
        product->reset();
    }
    auto invoice = c.prepare("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total) VALUES (?, ?, ?, 12, 0, 12)");
    auto line = c.prepare("INSERT INTO invoice_lines (invoice_id, product_id, product_barcode, product_name, quantity, "
                          "price, taxes, line_total) VALUES (?, ?, ?, ?, 1, 3, 0, 3)");
    for (int i = 100; i < 100 + kInvoices; ++i) {
        // Every 500th invoice repeats the one before it: a copy to merge.
        const int source = i % 500 == 0 ? i - 1 : i;
        invoice->bindAll({i, 1'700'000'000 + source * 60, 100 + (source % kContacts)});
        (void)invoice->run();
        invoice->reset();
        for (int l = 0; l < kLinesPerInvoice; ++l) {
            const int p = 100 + ((source + l) % kProducts);
            line->bindAll({i, p, QStringLiteral("B%1").arg(p), QStringLiteral("Product %1").arg(p)});
            (void)line->run();
            line->reset();
        }
    }
    tx.commit();
}

void BM_UpgradeVersion111File(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app_bench.db"));
    for (auto _ : state) {
        state.PauseTiming();
        createLargeFile(path);
        state.ResumeTiming();
        auto db = AppDatabase::open(path);
        db->connection().open();
        benchmark::DoNotOptimize(db->connection().userVersion());
    }
    state.counters["invoices"] = kInvoices;
    state.counters["lines"] = kInvoices * kLinesPerInvoice;
}
BENCHMARK(BM_UpgradeVersion111File)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
