// The business database: creating a new file at version 174, and 100,000 rows
// of products and of invoice lines inserted and read back in one transaction,
// through the generated classes and through hand-written sqlite3 code.
#include "app/data/app_database.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/sales_tables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

using namespace orvo;

namespace {

// Times the creation of a database file, and the bulk insert and read-back of products and invoice
// lines, once through the generated table classes and once through the sqlite3 API. runGenerated
// and runHandWritten give each pass a new file from freshDatabase, with timing paused, and hand
// the work function the same ids and one timestamp. Each work function inserts kRows rows, reads
// them all back inside the same transaction, checks the count and commits. Both runners use the
// same path, so a pass must close its database before the next one deletes the file.
constexpr int kRows = 100'000;

// Created on first use and removed with its contents when the program exits normally.
QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// SQLite keeps side files next to the database, such as bench.db-wal, and one left behind must not
// be found beside a new file of the same name. Removing a file that does not exist just returns
// false, which is ignored, so the first call needs no special case.
void removeFile(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

// A fresh file with the whole schema, one contact and one invoice for the lines to hang on.
std::unique_ptr<AppDatabase> freshDatabase(const QString& path)
{
    removeFile(path);
    auto db = AppDatabase::open(path);
    db->contacts().insert(db::ContactsCompanion::insert("c1", "Walk-in"));
    // The line benchmarks refer to this invoice as number 1, so it has to be the first one in the
    // file.
    db->invoices().insert(db::InvoicesCompanion::insert(sql::DateTime::currentDateTime(), "c1", 10, 1, 11));
    return db;
}

QStringList makeIds(const char* prefix)
{
    QStringList ids;
    ids.reserve(kRows);
    // Writes i twice, as 8 decimal digits and as 12 hexadecimal ones. With prefix p, 255 becomes
    // p-00000255-4a1b-8c2d-0000000000ff. The callers cut names and barcodes from it: left(12)
    // gives p-00000255-4 and right(12) gives 0000000000ff, both still different for each row.
    for (int i = 0; i < kRows; ++i) ids << QStringLiteral("%1-%2-4a1b-8c2d-%3").arg(QLatin1String(prefix)).arg(i, 8, 10, QLatin1Char('0')).arg(i, 12, 16, QLatin1Char('0'));
    return ids;
}

const QString kCategory = QStringLiteral("Drinks");
const QString kSubcategory = QStringLiteral("Hot drinks");
const QString kCurrency = QStringLiteral("USD");

// ---------------------------------------------------------------- products

void productsGenerated(AppDatabase& db, const QStringList& ids, const sql::DateTime& now)
{
    sql::Transaction tx(db.connection());
    for (int i = 0; i < kRows; ++i) {
        // These values must stay in step with the binds in productsHandWritten, or the two sides
        // would no longer store the same rows.
        auto c = db::ProductsCompanion::insert(ids[i], ids[i].left(12), 1.5 + i, 1.0);
        c.barcode = ids[i].right(12);
        c.categoryName = kCategory;
        c.subcategoryName = kSubcategory;
        c.stockQty = i % 50;
        c.updatedAt = now;
        c.isPushed = false;
        db.products().insert(c);
    }
    // The transaction is still open here, but a connection sees its own uncommitted rows, so the
    // select returns everything just inserted.
    const std::vector<db::Product> rows = db.products().select();
    benchmark::DoNotOptimize(rows.data());
    // A wrong count ends the whole program, so no timing is reported for incomplete work.
    if (rows.size() != std::size_t(kRows)) std::abort();
    tx.commit();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when this
// returns. The length is passed, so no terminator is searched for. A null QString is stored as
// empty text, not as NULL. Parameters count from 1, while the column readers below count from 0.
void bindText(sqlite3_stmt* st, int i, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    sqlite3_bind_text(st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// fromUtf8 copies the text, as SQLite's buffer lasts only until the statement moves on. A NULL
// column comes back as an empty string; optText is the one that keeps the difference.
QString text(sqlite3_stmt* st, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

std::optional<QString> optText(sqlite3_stmt* st, int i)
{
    // The type has to be asked before the value is read, because reading may convert the column
    // and leave its type undefined.
    if (sqlite3_column_type(st, i) == SQLITE_NULL) return std::nullopt;
    return text(st, i);
}

std::optional<qint64> optInt(sqlite3_stmt* st, int i)
{
    // sqlite3_column_int64 returns 0 for NULL, so without this test a missing number would look
    // like a real 0.
    if (sqlite3_column_type(st, i) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(st, i);
}

std::optional<sql::DateTime> optTime(sqlite3_stmt* st, int i)
{
    // Without this test a NULL stamp would turn into the start of 1970, and a row never deleted
    // would seem to have a deletion time.
    if (sqlite3_column_type(st, i) == SQLITE_NULL) return std::nullopt;
    return sql::DateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, i));
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void productsHandWritten(sqlite3* db, const QStringList& ids, const sql::DateTime& now)
{
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* insert = nullptr;
    // The result is not tested here: a failed prepare leaves insert null, and the first
    // sqlite3_step then returns something other than SQLITE_DONE and aborts.
    sqlite3_prepare_v2(db,
                       "INSERT INTO products (id, barcode, name, price, cost, subcategory_name, category_name, "
                       "stock_qty, updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    for (int i = 0; i < kRows; ++i) {
        bindText(insert, 1, ids[i]);
        bindText(insert, 2, ids[i].right(12));
        bindText(insert, 3, ids[i].left(12));
        sqlite3_bind_double(insert, 4, 1.5 + i);
        sqlite3_bind_double(insert, 5, 1.0);
        bindText(insert, 6, kSubcategory);
        bindText(insert, 7, kCategory);
        sqlite3_bind_int64(insert, 8, i % 50);
        sqlite3_bind_int64(insert, 9, now.toSecsSinceEpoch());
        sqlite3_bind_int(insert, 10, 0);
        if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
        // A statement must be reset before it can be bound again. The old bindings survive the
        // reset, but all ten are overwritten for each row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);

    sqlite3_stmt* select = nullptr;
    // The reads below go by position, 0 for id up to 21 for stock_manually_adjusted, so a column
    // added or moved here shifts their indexes.
    sqlite3_prepare_v2(db,
                       "SELECT id, remote_id, barcode, qr_code, name, price, cost, image, subcategory_name, "
                       "category_name, stock_qty, display_stock_qty, is_active, custom_fields, vendor_ids, "
                       "vendor_id_types, type, is_recurring, updated_at, deleted_at, is_pushed, "
                       "stock_manually_adjusted FROM products",
                       -1, &select, nullptr);
    std::vector<db::Product> rows;
    // An error ends this loop just as the last row does; the count check after it is what tells
    // the two apart.
    while (sqlite3_step(select) == SQLITE_ROW) {
        db::Product p;
        p.id = text(select, 0);
        p.remoteId = optInt(select, 1);
        p.barcode = optText(select, 2);
        p.qrCode = optText(select, 3);
        p.name = text(select, 4);
        p.price = sqlite3_column_double(select, 5);
        p.cost = sqlite3_column_double(select, 6);
        if (sqlite3_column_type(select, 7) != SQLITE_NULL) {
            // Copies the blob, since SQLite's pointer is valid only until the next step.
            p.image = QByteArray(static_cast<const char*>(sqlite3_column_blob(select, 7)), sqlite3_column_bytes(select, 7));
        }
        p.subcategoryName = optText(select, 8);
        p.categoryName = optText(select, 9);
        p.stockQty = sqlite3_column_int64(select, 10);
        p.displayStockQty = sqlite3_column_int64(select, 11);
        p.isActive = sqlite3_column_int64(select, 12) != 0;
        p.customFields = optText(select, 13);
        p.vendorIds = optText(select, 14);
        p.vendorIdTypes = optText(select, 15);
        p.type = text(select, 16);
        p.isRecurring = sqlite3_column_int64(select, 17) != 0;
        p.updatedAt = sql::DateTime::fromSecsSinceEpoch(sqlite3_column_int64(select, 18));
        p.deletedAt = optTime(select, 19);
        p.isPushed = sqlite3_column_int64(select, 20) != 0;
        p.stockManuallyAdjusted = sqlite3_column_int64(select, 21) != 0;
        rows.push_back(std::move(p));
    }
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(rows.data());
    if (rows.size() != std::size_t(kRows)) std::abort();
    exec(db, "COMMIT");
}

// ---------------------------------------------------------------- invoice lines

void linesGenerated(AppDatabase& db, const QStringList& names, const sql::DateTime& now)
{
    sql::Transaction tx(db.connection());
    for (int i = 0; i < kRows; ++i) {
        // Only the quantity changes from line to line, running from 1 to 7; the amounts are
        // constants that linesHandWritten repeats.
        auto c = db::InvoiceLinesCompanion::insert(1, 1 + i % 7, 2.5, 0.25, 2.75);
        c.productName = names[i];
        c.productBarcode = names[i].right(12);
        c.cost = 1.25;
        c.historicalMainCurrency = kCurrency;
        c.updatedAt = now;
        db.invoiceLines().insert(c);
    }
    const std::vector<db::InvoiceLine> rows = db.invoiceLines().select();
    benchmark::DoNotOptimize(rows.data());
    if (rows.size() != std::size_t(kRows)) std::abort();
    tx.commit();
}

void linesHandWritten(sqlite3* db, const QStringList& names, const sql::DateTime& now)
{
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO invoice_lines (invoice_id, product_barcode, product_name, quantity, price, "
                       "taxes, line_total, cost, historical_main_currency, updated_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    for (int i = 0; i < kRows; ++i) {
        // Foreign keys are on for this connection, so the invoice made by freshDatabase must
        // exist. No product id is set on either side.
        sqlite3_bind_int64(insert, 1, 1);
        bindText(insert, 2, names[i].right(12));
        bindText(insert, 3, names[i]);
        sqlite3_bind_int64(insert, 4, 1 + i % 7);
        sqlite3_bind_double(insert, 5, 2.5);
        sqlite3_bind_double(insert, 6, 0.25);
        sqlite3_bind_double(insert, 7, 2.75);
        sqlite3_bind_double(insert, 8, 1.25);
        bindText(insert, 9, kCurrency);
        sqlite3_bind_int64(insert, 10, now.toSecsSinceEpoch());
        if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);

    sqlite3_stmt* select = nullptr;
    // Read by position like the products, here from 0 for id to 22 for attribute_options.
    sqlite3_prepare_v2(db,
                       "SELECT id, remote_id, invoice_id, product_id, product_barcode, product_name, quantity, "
                       "received_quantity, price, taxes, discount_percent, line_total, cost, "
                       "historical_tax_percentage, historical_tax_included, historical_main_currency, "
                       "historical_exchange_rate, updated_at, deleted_at, is_pushed, warehouse_id, notes, "
                       "attribute_options FROM invoice_lines",
                       -1, &select, nullptr);
    std::vector<db::InvoiceLine> rows;
    while (sqlite3_step(select) == SQLITE_ROW) {
        db::InvoiceLine l;
        l.id = sqlite3_column_int64(select, 0);
        l.remoteId = optInt(select, 1);
        l.invoiceId = sqlite3_column_int64(select, 2);
        l.productId = optText(select, 3);
        l.productBarcode = optText(select, 4);
        l.productName = optText(select, 5);
        l.quantity = sqlite3_column_int64(select, 6);
        l.receivedQuantity = sqlite3_column_int64(select, 7);
        l.price = sqlite3_column_double(select, 8);
        l.taxes = sqlite3_column_double(select, 9);
        // A NULL would read as 0.0, so the test keeps "no discount given" apart from a discount of
        // zero.
        if (sqlite3_column_type(select, 10) != SQLITE_NULL) l.discountPercent = sqlite3_column_double(select, 10);
        l.lineTotal = sqlite3_column_double(select, 11);
        l.cost = sqlite3_column_double(select, 12);
        l.historicalTaxPercentage = sqlite3_column_double(select, 13);
        l.historicalTaxIncluded = sqlite3_column_int64(select, 14) != 0;
        l.historicalMainCurrency = text(select, 15);
        l.historicalExchangeRate = sqlite3_column_double(select, 16);
        l.updatedAt = sql::DateTime::fromSecsSinceEpoch(sqlite3_column_int64(select, 17));
        l.deletedAt = optTime(select, 18);
        l.isPushed = sqlite3_column_int64(select, 19) != 0;
        l.warehouseId = optText(select, 20);
        l.notes = optText(select, 21);
        l.attributeOptions = optText(select, 22);
        rows.push_back(std::move(l));
    }
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(rows.data());
    if (rows.size() != std::size_t(kRows)) std::abort();
    exec(db, "COMMIT");
}

// ---------------------------------------------------------------- runners

template <typename Work>
void runGenerated(benchmark::State& state, const char* prefix, Work work)
{
    // Built before the loop, so making 100,000 strings is not part of the measured time.
    const QStringList ids = makeIds(prefix);
    const QString path = benchDir().filePath(QStringLiteral("bench.db"));
    const sql::DateTime now = sql::DateTime::currentDateTime();
    for (auto _ : state) {
        state.PauseTiming();
        auto db = freshDatabase(path);
        state.ResumeTiming();
        work(*db, ids, now);
        state.PauseTiming();
        // Closes the database while the clock is stopped, and before the next pass deletes its
        // file.
        db.reset();
        state.ResumeTiming();
    }
    // Five passes count as 500,000 items; a row that is inserted and read back counts once.
    state.SetItemsProcessed(state.iterations() * kRows);
}

template <typename Work>
void runHandWritten(benchmark::State& state, const char* prefix, Work work)
{
    const QStringList ids = makeIds(prefix);
    const QString path = benchDir().filePath(QStringLiteral("bench.db"));
    const sql::DateTime now = sql::DateTime::currentDateTime();
    for (auto _ : state) {
        state.PauseTiming();
        // The application's own class creates the schema and is closed again at once, so the
        // hand-written code works on the same tables without a second open connection.
        freshDatabase(path).reset();
        sqlite3* db = nullptr;
        // Without SQLITE_OPEN_CREATE a missing file is an error and not a new empty database.
        // NOMUTEX drops the connection's lock, which holds only while one thread at a time uses
        // it.
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        // Set before the work begins its transaction, because SQLite ignores a change of
        // foreign_keys inside one.
        exec(db, "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 5000;");
        state.ResumeTiming();
        work(db, ids, now);
        state.PauseTiming();
        // Works only because the work function has finalized both its statements; otherwise the
        // close would be refused and the file would stay open.
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_CreateNewFile(benchmark::State& state)
{
    const QString path = benchDir().filePath(QStringLiteral("create.db"));
    for (auto _ : state) {
        state.PauseTiming();
        removeFile(path);
        state.ResumeTiming();
        // db is destroyed at the end of each pass, before the clock is next paused, so here,
        // unlike in the runners, closing the file is part of the measured time.
        auto db = AppDatabase::open(path);
        db->connection().open();
        benchmark::DoNotOptimize(db->connection().userVersion());
    }
}
BENCHMARK(BM_CreateNewFile)->Unit(benchmark::kMillisecond);

void BM_ProductsGenerated(benchmark::State& state)
{
    runGenerated(state, "p", productsGenerated);
}
// The count is fixed because the library would otherwise choose it from the timed part alone,
// while each pass also pays for an untimed new file.
BENCHMARK(BM_ProductsGenerated)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProductsHandWritten(benchmark::State& state)
{
    // The same prefix as in BM_ProductsGenerated gives both sides identical ids, names and
    // barcodes.
    runHandWritten(state, "p", productsHandWritten);
}
BENCHMARK(BM_ProductsHandWritten)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InvoiceLinesGenerated(benchmark::State& state)
{
    // The generated strings serve as product names here, such as
    // Line-00000003-4a1b-8c2d-000000000003.
    runGenerated(state, "Line", linesGenerated);
}
BENCHMARK(BM_InvoiceLinesGenerated)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InvoiceLinesHandWritten(benchmark::State& state)
{
    runHandWritten(state, "Line", linesHandWritten);
}
BENCHMARK(BM_InvoiceLinesHandWritten)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
