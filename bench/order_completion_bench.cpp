// Completing a 30-line order at the till end to end (cart tab to committed
// document with its lines, stock moves and product figures, the tab closed)
// against one bare SQLite transaction writing the same rows with statements
// prepared once.
#include "app/data/data_service.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/order_completion_service.h"
#include "bench/bare_sqlite.h"
#include "bench/till_bench_fixture.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <vector>

using namespace orvo;

namespace {

using bench::awaitFuture;
using bench::kTillLines;

// Both benchmarks start from their own freshly seeded till file and sell the same products in the
// same quantities, so their times can be set side by side. The first drives the application's
// services: it fills the active cart tab with the clock paused, then times only the completion
// call. The second takes the path and customer from the application's database, closes it, and
// reopens the file through the SQLite C API. Its four statements run inside one transaction per
// iteration, and the stock update hands its result to the product update. Any change to the rows a
// completed order writes needs the same change in those statements.
struct TillFixture : bench::SeededTill {
    TillFixture() : SeededTill(QStringLiteral("app_bench.db")) {}
};

void BM_CompleteOrderOf30Lines(benchmark::State& state)
{
    TillFixture f;
    DraftCartService drafts(f.db->connection().path());
    CartTabs tabs(drafts);
    // Restoring has to finish before the first tab is used, so that it cannot change the set of
    // tabs during a measurement.
    awaitFuture(tabs.restoreDrafts({}, {}));
    OrderCompletionService completion(*f.db, tabs, nullptr);
    CompletionRequest request;
    request.orderNumber = QStringLiteral("001");
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration's order closed its tab, so a new one is usually needed here,
        // outside the timed part.
        if (!tabs.active()) tabs.createNewSession();
        const CartTab tab = tabs.active();
        // Quantities cycle through 1, 2 and 3, which makes 60 units over 30 lines. The bare
        // version uses the same formula.
        for (int i = 0; i < kTillLines; ++i) tab->cart.push_back(CartItem::make(f.products[i], 1 + i % 3));
        request.orderTime = QDateTime::currentDateTime();
        state.ResumeTiming();
        const CompletionResult result = completion.completeOrder(tab, request, {});
        // Leaving by break rather than return still reaches the wait for the draft worker below.
        if (result.status != CompletionResult::Status::completed) {
            state.SkipWithError(result.message.toStdString().c_str());
            break;
        }
    }
    // Draft writes still under way must end before the locals and the fixture's database are torn
    // down. The wait lies outside the timed loop.
    awaitFuture(drafts.whenIdle());
}

using bench::exec;
using bench::prepare;
using bench::step;

// The same rows by hand: the document, 30 lines, 30 stock moves and 30
// product figures, one durable commit.
void BM_BareSqliteOrderOf30Lines(benchmark::State& state)
{
    TillFixture f;
    const QByteArray path = f.db->connection().path().toUtf8();
    // The customer has to be fetched while the application's database is open; the next line
    // closes it so that the raw connection has the file to itself.
    const QByteArray customer = DataService(*f.db).contacts().getOrCreateWalkInCustomer().id->toUtf8();
    f.db->connection().close();
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    // With synchronous at FULL, a WAL database syncs its log at each commit, which is what makes
    // the commit durable. Foreign keys are set per connection and cannot be switched inside a
    // transaction, so this comes before the first BEGIN.
    exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;");
    sqlite3_stmt* head = prepare(db,
                                 "INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, "
                                 "payment_status, amount_paid, warehouse_id, historical_main_currency, updated_at, "
                                 "is_pushed) VALUES (?, ?, ?, ?, ?, 'posOrder', 'paid', ?, ?, 'USD', ?, 0)");
    sqlite3_stmt* line = prepare(db,
                                 "INSERT INTO invoice_lines (invoice_id, product_id, product_barcode, product_name, "
                                 "quantity, price, taxes, line_total, cost, warehouse_id, updated_at, is_pushed) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 1.0, ?, ?, 0)");
    // RETURNING gives the new quantity without a separate SELECT, and the product update needs
    // that figure.
    sqlite3_stmt* stock = prepare(db,
                                  "UPDATE warehouse_stock SET display_stock_quantity = display_stock_quantity + ?, "
                                  "updated_at = ?, is_pushed = 0 WHERE warehouse_id = ? AND product_id = ? "
                                  "RETURNING display_stock_quantity");
    sqlite3_stmt* figures = prepare(db,
                                    "UPDATE products SET stock_qty = ?, display_stock_qty = ?, updated_at = ?, "
                                    "is_pushed = 0 WHERE id = ?");
    const QByteArray warehouse = f.warehouseId.toUtf8();
    // These arrays own the text bound below with SQLITE_STATIC, which makes SQLite keep the
    // pointer instead of a copy. They must stay alive and unchanged for as long as the statements
    // run, so they are filled once before the loop.
    std::vector<QByteArray> ids, names, barcodes;
    for (const auto& p : f.products) {
        ids.push_back(p.id.toUtf8());
        names.push_back(p.name.toUtf8());
        barcodes.push_back(p.barcode->toUtf8());
    }
    for (auto _ : state) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // IMMEDIATE takes the write lock at the start instead of at the first INSERT, so a lock
        // conflict would show up before any row is written.
        exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int64(head, 1, now);
        sqlite3_bind_text(head, 2, customer.constData(), -1, SQLITE_STATIC);
        // The document's sums are fixed figures (100 + 10 = 110, paid in full) and are not added
        // up from the lines, as only the cost of writing them matters here.
        sqlite3_bind_double(head, 3, 100);
        sqlite3_bind_double(head, 4, 10);
        sqlite3_bind_double(head, 5, 110);
        sqlite3_bind_double(head, 6, 110);
        sqlite3_bind_text(head, 7, warehouse.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(head, 8, now);
        step(head);
        // Must be read before the lines go in, because each line insert replaces the connection's
        // last row id.
        const qint64 invoiceId = sqlite3_last_insert_rowid(db);
        for (int i = 0; i < kTillLines; ++i) {
            const qint64 quantity = 1 + i % 3;
            const double price = f.products[i].price;
            sqlite3_bind_int64(line, 1, invoiceId);
            sqlite3_bind_text(line, 2, ids[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(line, 3, barcodes[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(line, 4, names[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(line, 5, quantity);
            sqlite3_bind_double(line, 6, price);
            sqlite3_bind_double(line, 7, price * double(quantity));
            sqlite3_bind_text(line, 8, warehouse.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(line, 9, now);
            step(line);
            // Bound as a negative because the statement adds: selling 3 from a stock of 20 binds
            // -3 and returns 17.
            sqlite3_bind_int64(stock, 1, -quantity);
            sqlite3_bind_int64(stock, 2, now);
            sqlite3_bind_text(stock, 3, warehouse.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stock, 4, ids[i].constData(), -1, SQLITE_STATIC);
            // Stepped by hand because a row is expected here; no row means that no stock record
            // matched the product and warehouse. SQLite applies the whole update before it returns
            // the first row, so one step is enough.
            if (sqlite3_step(stock) != SQLITE_ROW) throw std::runtime_error("no stock row");
            const qint64 left = sqlite3_column_int64(stock, 0);
            // The quantity is read first because a reset discards the current row. The reset
            // itself is needed before COMMIT, which fails while a writing statement is still in
            // progress.
            sqlite3_reset(stock);
            sqlite3_bind_int64(figures, 1, left);
            sqlite3_bind_int64(figures, 2, left);
            sqlite3_bind_int64(figures, 3, now);
            sqlite3_bind_text(figures, 4, ids[i].constData(), -1, SQLITE_STATIC);
            step(figures);
        }
        exec(db, "COMMIT");
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    for (sqlite3_stmt* st : {head, line, stock, figures}) sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace

// Each repetition calls the function again and so seeds a new file. Wall time is used because
// waiting for the disk at commit takes no CPU time.
BENCHMARK(BM_CompleteOrderOf30Lines)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_BareSqliteOrderOf30Lines)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(7);

int main(int argc, char** argv)
{
    // The tabs' debounce timer and the draft worker want an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
