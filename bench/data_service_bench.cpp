// The data service on realistic sizes: a till sale of 10 lines with its stock
// moves, committed durably, against one bare SQLite transaction writing the
// same rows; and the till's load of 10,000 products.
#include "app/data/app_database.h"
#include "bench/bare_sqlite.h"
#include "app/data/data_service.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/transaction.h"
#include "app/core/user_session.h"
#include "app/models/money_settings.h"
#include "app/services/money/money_settings_loader.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

using namespace orvo;

namespace {

// Times a ten-line sale stored through DocumentDataService against similar rows written with
// prepared SQLite statements, and times ProductDataService loading a large catalogue. Both sale
// benchmarks build a SaleFixture, which opens a database in a temporary directory, begins a
// session and stores the products that the sale lines name. The bare one then takes over the
// fixture's file: it closes the application's connection and opens its own. Setup stays outside
// the timed loops, while the sales of one run pile up in the same file.
constexpr int kLines = 10;

struct SaleFixture {
    QTemporaryDir dir;
    // Declared after dir so that it is destroyed first: the database goes before the temporary
    // directory that holds its file is removed.
    std::unique_ptr<AppDatabase> db;
    Contact customer;
    std::vector<InvoiceLine> lines;
    QString warehouseId;

    SaleFixture()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_bench.db")));
        // A sale is stored only in a signed-in session whose file's money
        // settings were read, as at sign-in.
        UserSession::begin(QStringLiteral("bench"));
        MoneySettingsLoader::load(*db);
        DataService ds(*db);
        customer = ds.contacts().getOrCreateWalkInCustomer();
        warehouseId = WarehouseQueries(*db).getDefaultWarehouse().id;
        for (int i = 0; i < kLines; ++i) {
            // The product stored here and the line built below must agree on id, name, barcode and
            // price. For i = 4 both have p4, barcode 5904 and price 5.5, and the line's quantity
            // is 1 + 4 % 3 = 2.
            auto row = db::ProductsCompanion::insert(QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i),
                                                     1.5 + i, 1.0);
            row.barcode = QStringLiteral("590%1").arg(i);
            db->products().insert(row);
            InvoiceLine line;
            line.product.id = QStringLiteral("p%1").arg(i);
            line.product.name = QStringLiteral("Product %1").arg(i);
            line.product.barcode = QStringLiteral("590%1").arg(i);
            line.product.cost = 1.0;
            line.quantity = 1 + i % 3;
            line.price = 1.5 + i;
            lines.push_back(line);
        }
    }
};

void BM_DataServiceSaleOf10Lines(benchmark::State& state)
{
    SaleFixture f;
    DocumentDataService documents(*f.db);
    InvoiceOptions options;
    options.warehouseId = f.warehouseId;
    options.amountPaid = 100;
    for (auto _ : state) {
        // Each pass adds another invoice, so the tables grow during a run. DoNotOptimize keeps the
        // compiler from dropping the unused result.
        benchmark::DoNotOptimize(documents.addInvoice(QDateTime::currentDateTime(), f.customer, f.lines,
                                                      OrderType::posOrder, PaymentStatus::paid, options));
    }
}

using bench::exec;
using bench::prepare;
using bench::step;

// The same rows written by hand: one document, 10 lines, 10 stock moves, one
// durable commit, with statements prepared once.
void BM_BareSqliteSaleOf10Lines(benchmark::State& state)
{
    // The fixture supplies the schema and the customer, warehouse and products that the
    // hand-written rows refer to.
    SaleFixture f;
    const QByteArray path = f.db->connection().path().toUtf8();
    f.db->connection().close();
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    // synchronous and foreign_keys belong to the connection, so this new one needs them set. In
    // WAL mode FULL syncs the log at every commit; with NORMAL a commit could be lost on a power
    // cut.
    exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;");
    sqlite3_stmt* head = prepare(db,
                                 "INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, "
                                 "payment_status, amount_paid, warehouse_id, historical_main_currency, updated_at, "
                                 "is_pushed) VALUES (?, ?, ?, ?, ?, 'posOrder', 'paid', 100, ?, 'USD', ?, 0)");
    sqlite3_stmt* line = prepare(db,
                                 "INSERT INTO invoice_lines (invoice_id, product_id, product_barcode, product_name, "
                                 "quantity, price, taxes, line_total, cost, warehouse_id, updated_at, is_pushed) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 1.0, ?, ?, 0)");
    // A repeated sale becomes a change of quantity: with no row yet for the pair, selling 3 stores
    // -3, and the next such sale adds another -3 to make -6. Only a clash on warehouse and product
    // is handled this way.
    sqlite3_stmt* stock = prepare(db,
                                  "INSERT INTO warehouse_stock (id, warehouse_id, product_id, display_stock_quantity, "
                                  "updated_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT (warehouse_id, product_id) DO UPDATE "
                                  "SET display_stock_quantity = display_stock_quantity + excluded.display_stock_quantity, "
                                  "updated_at = excluded.updated_at, is_pushed = 0");
    const QByteArray customer = f.customer.id->toUtf8();
    const QByteArray warehouse = f.warehouseId.toUtf8();
    // These arrays own the text bound below with SQLITE_STATIC, which SQLite does not copy, so
    // they must stay unchanged for as long as the statements use them.
    std::vector<QByteArray> ids, names, barcodes;
    for (const auto& l : f.lines) {
        ids.push_back(l.product.id.toUtf8());
        names.push_back(l.product.name.toUtf8());
        barcodes.push_back(l.product.barcode->toUtf8());
    }
    qint64 counter = 0;
    for (auto _ : state) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Takes the write lock at once. The 21 statements that follow (1 document, 10 lines, 10
        // stock moves) then share one commit.
        exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int64(head, 1, now);
        sqlite3_bind_text(head, 2, customer.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_double(head, 3, 100);
        sqlite3_bind_double(head, 4, 10);
        sqlite3_bind_double(head, 5, 110);
        sqlite3_bind_text(head, 6, warehouse.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(head, 7, now);
        step(head);
        // Must be read before the next insert on this connection, since a line's own insert would
        // replace the value.
        const qint64 invoiceId = sqlite3_last_insert_rowid(db);
        for (std::size_t i = 0; i < f.lines.size(); ++i) {
            const auto& l = f.lines[i];
            sqlite3_bind_int64(line, 1, invoiceId);
            sqlite3_bind_text(line, 2, ids[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(line, 3, barcodes[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(line, 4, names[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(line, 5, l.quantity);
            sqlite3_bind_double(line, 6, l.price);
            sqlite3_bind_double(line, 7, l.price * double(l.quantity));
            sqlite3_bind_text(line, 8, warehouse.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(line, 9, now);
            step(line);
            const QByteArray stockId = QByteArray::number(++counter);
            // stockId dies at the end of this pass through the loop, so SQLite has to take its own
            // copy.
            sqlite3_bind_text(stock, 1, stockId.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stock, 2, warehouse.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(stock, 3, ids[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(stock, 4, -l.quantity);
            sqlite3_bind_int64(stock, 5, now);
            step(stock);
        }
        exec(db, "COMMIT");
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so these
    // go first.
    sqlite3_finalize(head);
    sqlite3_finalize(line);
    sqlite3_finalize(stock);
    sqlite3_close(db);
}

// 10,000 products, a third with two custom fields, loaded as the till does.
void BM_LoadTenThousandProducts(benchmark::State& state)
{
    QTemporaryDir dir;
    auto db = AppDatabase::open(dir.filePath(QStringLiteral("app_catalogue.db")));
    {
        // One transaction for the whole catalogue; otherwise each insert would be a commit of its
        // own. The block ends it before the loading starts.
        sql::Transaction tx(db->connection());
        for (int i = 0; i < 10'000; ++i) {
            const QString id = QStringLiteral("product-%1").arg(i);
            auto row = db::ProductsCompanion::insert(id, QStringLiteral("Product %1").arg(i), 1.0 + i % 50, 0.5);
            // Pads the number to 11 digits after the 6, so i = 42 gives the 12-character barcode
            // 600000000042.
            row.barcode = QStringLiteral("6%1").arg(i, 11, 10, QLatin1Char('0'));
            row.categoryName = QStringLiteral("Category %1").arg(i % 40);
            row.vendorIds = QStringLiteral(R"(["v1","v2"])");
            row.stockQty = i % 100;
            db->products().insert(row);
            // Holds for 3,334 of the products (0, 3, ... 9999), which makes 6,668 custom field
            // rows.
            if (i % 3 == 0) {
                for (const char* name : {"Origin", "Size"}) {
                    auto field = db::ProductCustomFieldsCompanion::insert(id, QString::fromLatin1(name),
                                                                          QStringLiteral("value"));
                    db->productCustomFields().insert(field);
                }
            }
        }
        tx.commit();
    }
    ProductDataService products(*db);
    for (auto _ : state) benchmark::DoNotOptimize(products.loadProducts());
    state.counters["products"] = 10'000;
}

}  // namespace

// A durable commit spends much of its time waiting for the disk, which CPU time does not show, so
// the sale benchmarks are measured by the wall clock.
BENCHMARK(BM_DataServiceSaleOf10Lines)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BareSqliteSaleOf10Lines)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_LoadTenThousandProducts)->Unit(benchmark::kMillisecond)->Repetitions(5);

BENCHMARK_MAIN();
