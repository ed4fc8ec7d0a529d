// The return search opened on a business file of 50,000 documents (5,000 of
// them returns against earlier sales) and 150,000 lines, offscreen: from the
// dialog's creation to its first painted list (the documents loaded on the
// worker, the return statuses from one grouped read of the returns, rows
// built and painted), against DocumentReader::loadInvoices alone, the
// grouped read alone, and one search keystroke over the loaded list.
#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "bench/quiet_sync_triggers.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "base/sqlite/transaction.h"
#include "app/features/documents/services/return_search_service.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/documents/widgets/original_invoice_search_dialog.h"
#include "app/services/money/money_settings_loader.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvo;

namespace {

constexpr int kSearchDocuments = 50'000;
// The returns are the tail of the document count, not added to it: ids 1 to 45,000 are originals
// and 45,001 to 50,000 returns. The last return points at 2 + 4,999 * 9 = 44,993, just inside the
// originals, so more returns, or fewer documents, would need a smaller step than nine.
constexpr int kSearchReturns = 5'000;
// The invoice rows carry a literal total of 30, which is three lines with a line_total of 10;
// change this count and that literal has to follow.
constexpr int kSearchLines = 3;
constexpr int kSearchProducts = 2'000;
constexpr int kSearchCustomers = 1'000;
constexpr const char* kSearchKinds[] = {"posOrder", "salesOrder", "deliveryOrder", "purchaseOrder", "quotation"};

// The directory is declared before the database, so it is destroyed after it and the file is not
// removed while the connection is still open. The triggers are bound by address, which ties the
// binding to this object's lifetime.
struct ReturnSearchBenchFile {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    bench::QuietSyncTriggers sync;

    ReturnSearchBenchFile()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("return_search_bench.db")));
        sl().resetForTesting();
        (void)SyncTriggers::bind(&sync);
        UserSession::begin(QStringLiteral("bench"));
        MoneySettingsLoader::load(*db);
        auto& c = db->connection();
        // One transaction holds all 203,000 inserts (2,000 products, 1,000 contacts, 50,000
        // documents, 150,000 lines); without it SQLite would commit each insert by itself and the
        // set-up would take far longer.
        sql::Transaction write(c);
        for (int p = 0; p < kSearchProducts; ++p)
            c.execute("INSERT INTO products (id, name, price, cost) VALUES (?, ?, ?, 1)",
                      {QStringLiteral("p%1").arg(p), QStringLiteral("Product %1").arg(p), 2.0 + p % 30});
        for (int k = 0; k < kSearchCustomers; ++k)
            c.execute("INSERT INTO contacts (id, name) VALUES (?, ?)",
                      {QStringLiteral("c%1").arg(k), QStringLiteral("Customer %1").arg(k)});
        // Documents stand 600 seconds apart, so 50,000 of them cover about 347 days. Dates rise
        // with the id, which makes the returns the newest documents in the file.
        const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).toSecsSinceEpoch();
        const int originals = kSearchDocuments - kSearchReturns;
        for (int d = 1; d <= kSearchDocuments; ++d) {
            const bool isReturn = d > originals;
            // Each return goes against a sale among the first ones (every ninth).
            const int original = isReturn ? 2 + (d - originals - 1) * 9 : 0;
            const QString kind = isReturn ? QStringLiteral("salesReturn")
                                          : QString::fromLatin1(kSearchKinds[d % std::size(kSearchKinds)]);
            c.execute("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, order_type, payment_status,"
                      " original_invoice_id) VALUES (?, ?, ?, 30, 0, 30, ?, 'paid', ?)",
                      {qint64(d), start + qint64(d) * 600, QStringLiteral("c%1").arg(d % kSearchCustomers), kind,
                       isReturn ? sql::SqlValue(qint64(original)) : sql::SqlValue()});
            for (int l = 0; l < kSearchLines; ++l) {
                // A return repeats its original's products by using the original's id in the same
                // formula: return 45,001 goes against document 2, and both have products 14, 27
                // and 40. It takes back 1 of each where the original has 2, 3 and 4, so every
                // return is partial.
                const int p = isReturn ? ((original * 7 + l * 13) % kSearchProducts) : ((d * 7 + l * 13) % kSearchProducts);
                c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes,"
                          " line_total) VALUES (?, ?, ?, ?, 10, 0, 10)",
                          {qint64(d), QStringLiteral("p%1").arg(p), QStringLiteral("Product %1").arg(p),
                           qint64(isReturn ? 1 : 2 + l)});
            }
        }
        // Other connections to this file see the rows only once they are committed, and one of the
        // benchmarks below opens its own.
        write.commit();
    }
};

// Built at the first call and then shared, so the inserts are paid once. Each benchmark calls this
// before its timed loop, which keeps the building off the clock, and after main has made the
// QApplication.
ReturnSearchBenchFile& searchFile()
{
    static ReturnSearchBenchFile file;
    return file;
}

// Creation to the first painted rows.
void BM_ReturnSearchOpenToFirstPaint(benchmark::State& state)
{
    ReturnSearchBenchFile& file = searchFile();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto dialog = std::make_unique<OriginalInvoiceSearchDialog>(*file.db, true, std::nullopt,
                                                                     UnreferencedReturnDialog::CustomerPicker{});
        QSignalSpy loaded(dialog.get(), &OriginalInvoiceSearchDialog::loaded);
        dialog->resize(720, 640);
        dialog->show();
        // The wait sees only signals that come after it starts; if the list has already loaded,
        // waiting would sit out the full 120 seconds, hence the check of isLoading first.
        if (dialog->isLoading() && !loaded.wait(120000)) state.SkipWithError("the list never loaded");
        // repaint paints before it returns, where update would only queue the work and leave it
        // outside the measured time. The list's viewport is a widget of its own and is asked
        // separately.
        dialog->repaint();
        if (auto* list = dialog->findChild<QListWidget*>()) list->viewport()->repaint();
        rows = dialog->filteredInvoices().size();
        // Tearing the dialog down and handling the events it leaves behind is kept off the clock,
        // and done before the next dialog is made.
        state.PauseTiming();
        dialog.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["documents_listed"] = double(rows);
}

// The baseline: the documents as the reader gives them, nothing else.
void BM_LoadInvoicesAlone(benchmark::State& state)
{
    ReturnSearchBenchFile& file = searchFile();
    const DataService data(*file.db);
    // Loaded once outside the loop, so the time is that of the documents alone.
    const std::vector<Product> products = data.products().loadProducts();
    std::size_t count = 0;
    for (auto _ : state) {
        const std::vector<Invoice> all = data.documentReader().loadInvoices(products);
        count = all.size();
        benchmark::DoNotOptimize(all.data());
    }
    state.counters["documents"] = double(count);
}

// What the dialog's worker does: its own connection, the documents, the statuses.
void BM_LoadCandidatesOnOwnConnection(benchmark::State& state)
{
    ReturnSearchBenchFile& file = searchFile();
    const QString path = file.db->connection().path();
    std::size_t count = 0;
    for (auto _ : state) {
        // Opening and closing the connection are timed on purpose, as part of the work being
        // measured.
        const auto db = AppDatabase::open(path);
        const ReturnCandidates candidates = ReturnSearchService::loadCandidates(*db);
        count = candidates.invoices.size();
        db->connection().close();
    }
    state.counters["documents_listed"] = double(count);
}

// The return statuses' one grouped read of every return line.
void BM_ReturnedQuantitiesGrouped(benchmark::State& state)
{
    ReturnSearchBenchFile& file = searchFile();
    // In the data no two returns share an original, since the step of nine never repeats one:
    // 5,000 returns go against 5,000 different documents.
    qsizetype originals = 0;
    for (auto _ : state) {
        const ReturnService::ReturnedByOriginal returned = ReturnService::returnedQuantitiesByOriginal(*file.db);
        originals = returned.size();
        benchmark::DoNotOptimize(originals);
    }
    state.counters["originals_returned"] = double(originals);
}

// One keystroke in the search box over the loaded list, repainted.
void BM_ReturnSearchKeystroke(benchmark::State& state)
{
    ReturnSearchBenchFile& file = searchFile();
    // One dialog serves all iterations, and its creation, loading and first showing happen before
    // the loop, so only the search and the repaint are timed.
    OriginalInvoiceSearchDialog dialog(*file.db, true, std::nullopt, UnreferencedReturnDialog::CustomerPicker{});
    QSignalSpy loaded(&dialog, &OriginalInvoiceSearchDialog::loaded);
    dialog.resize(720, 640);
    dialog.show();
    if (dialog.isLoading() && !loaded.wait(120000)) state.SkipWithError("the list never loaded");
    // Neighbouring queries differ, also when the cycle wraps, so each step changes the text. With
    // the nine iterations registered below, the last index is 8 and 8 % 3 = 2, so the counter
    // after the loop belongs to the query "1".
    const QString queries[] = {QStringLiteral("12"), QStringLiteral("Customer 4"), QStringLiteral("1")};
    int i = 0;
    for (auto _ : state) {
        dialog.setSearchText(queries[i++ % 3]);
        dialog.repaint();
    }
    state.counters["listed_after_last"] = double(dialog.filteredInvoices().size());
}

}  // namespace

BENCHMARK(BM_ReturnSearchOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadInvoicesAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadCandidatesOnOwnConnection)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReturnedQuantitiesGrouped)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReturnSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(9);

int main(int argc, char** argv)
{
    // Set before the QApplication, whose constructor picks the platform; it replaces a value
    // already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvo::test::applyTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
