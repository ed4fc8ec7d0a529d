/*
 * Exports the tables of a user's database into CSV files or workbooks, one file per table and one
 * for stock, and can write a separate stock export with chosen fields. Each table is described by
 * a TableSpec, from which writeTable builds one SELECT and streams the rows into a TableSink. The
 * products pass also gathers the cells that StockExport::write needs, so it has to come first. The
 * async functions take the database path on the calling thread, open their own database on a
 * worker and queue the outcome back to the context object.
 */
#include "app/features/table_export/services/unified_import_export_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/stock_queries.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"
#include "base/sqlite/transaction.h"
#include "app/features/table_export/services/stock_export.h"
#include "app/features/table_export/services/stock_fields_export.h"
#include "app/features/table_export/services/table_sink.h"
#include "app/features/table_export/spreadsheet/cell_text.h"
#include "app/features/table_export/spreadsheet/csv_writer.h"
#include "app/features/table_export/spreadsheet/local_times.h"
#include "app/services/printing/file_opener.h"
#include "base/workers/worker_pool.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimeZone>
#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace orvo {

namespace {

// Chooses how cell() and addCsvCell() read and format a value, and whether writeTable marks the
// column as text. listText differs from text in one case: a NULL becomes "[]" instead of an empty
// cell.
enum class Kind { text, listText, real, integer, boolean, dateTime, bytes };

// The header goes into the file's first row, while the expression goes into the SELECT as it
// stands, so it can be a column name or a longer piece of SQL. A column's place in the list is
// also its index in the statement's result.
struct Column {
    const char* header;
    const char* expression;
    Kind kind;
};

// The pointers are not owned, so the texts must live as long as the specs do: string literals, or
// the static string in productsFrom(). The file name carries no extension; exportAllTables adds
// it.
struct TableSpec {
    const char* file;
    const char* sheet;
    const char* from;  // table and filter, from code only
    std::vector<Column> columns;
};

// The products with the stock the program shows for them (docs/stock.md),
// so the file holds one stock figure per product and imports back as it.
const std::string& productsFrom()
{
    // The LEFT JOIN keeps products without a counted row. Their total_stock is NULL, and the
    // stockqty column then falls back to display_stock_qty. The string is static because
    // tableSpecs() keeps a pointer into it.
    static const std::string from = "products LEFT JOIN (" + StockQueries::countedTotalsSql() +
                                    ") counted ON counted.product_id = products.id WHERE products.deleted_at IS NULL";
    return from;
}

const std::vector<TableSpec>& tableSpecs()
{
    using K = Kind;
    // Built on first use; the files are written in this order. Other code looks into these entries
    // by text: exportAllTables finds the products table by its file name, and stockColumns finds
    // five of its columns by their expressions, so a rename here must be made there too. One
    // database column may stand under two headers, as id does for id and taskId.
    static const std::vector<TableSpec> specs{
        {"products", "Products", productsFrom().c_str(),
         {{"id", "id", K::text}, {"barcode", "barcode", K::text}, {"qrCode", "qr_code", K::text},
          {"name", "name", K::text}, {"price", "price", K::real}, {"cost", "cost", K::real},
          {"stockqty", "COALESCE(counted.total_stock, products.display_stock_qty)", K::integer}, {"image_base64", "image", K::bytes},
          {"category", "category_name", K::text}, {"isActive", "is_active", K::boolean},
          {"customFields", "custom_fields", K::text}, {"vendor_ids", "vendor_ids", K::listText},
          {"updatedAt", "updated_at", K::dateTime}, {"deletedAt", "deleted_at", K::dateTime},
          {"isPushed", "is_pushed", K::boolean}}},
        {"contacts", "Contacts", "contacts WHERE deleted_at IS NULL",
         {{"id", "id", K::text}, {"name", "name", K::text}, {"username", "username", K::text},
          {"phoneNumber", "phone_number", K::text}, {"address", "address", K::text}, {"type", "type", K::text},
          {"businessType", "business_type", K::text}, {"email", "email", K::text}, {"company", "company", K::text},
          {"position", "position", K::text}, {"avatar_base64", "avatar", K::bytes}}},
        {"invoices", "Invoices", "invoices",
         {{"id", "id", K::integer}, {"date", "date", K::dateTime}, {"customerId", "customer_id", K::text},
          {"subtotal", "subtotal", K::real}, {"tax", "tax", K::real}, {"total", "total", K::real},
          {"orderType", "order_type", K::text}, {"paymentStatus", "payment_status", K::text},
          {"paymentMethod", "payment_method", K::text}}},
        {"invoice_lines", "Invoice Lines", "invoice_lines",
         {{"id", "id", K::integer}, {"invoiceId", "invoice_id", K::integer},
          {"productBarcode", "product_barcode", K::text}, {"quantity", "quantity", K::integer},
          {"price", "price", K::real}, {"taxes", "taxes", K::real}, {"lineTotal", "line_total", K::real}}},
        {"order_events", "Order Events", "order_events",
         {{"id", "id", K::integer}, {"orderId", "id", K::integer}, {"title", "title", K::text},
          {"eventDateTime", "event_date_time", K::dateTime}, {"total", "total", K::real},
          {"customerName", "customer_name", K::text}, {"customerId", "customer_id", K::text},
          {"items", "items", K::text}, {"details", "details", K::text}, {"isCompleted", "is_completed", K::boolean},
          {"paymentStatus", "payment_status", K::text}}},
        {"tasks", "Tasks", "tasks WHERE deleted_at IS NULL",
         {{"id", "id", K::integer}, {"taskId", "id", K::integer}, {"title", "title", K::text},
          {"description", "description", K::text}, {"taskDateTime", "task_date_time", K::dateTime},
          {"isCompleted", "is_completed", K::boolean}, {"color", "color", K::integer},
          {"priority", "priority", K::text}, {"category", "category", K::text}}},
        {"settings", "Settings", "settings",
         {{"id", "id", K::integer}, {"companyName", "company_name", K::text}, {"serverName", "server_name", K::text},
          {"logo_base64", "logo", K::bytes}, {"mainCurrency", "main_currency", K::text},
          {"exchangeRate", "exchange_rate", K::real}, {"taxPercentage", "tax_percentage", K::real},
          {"showTaxes", "show_taxes", K::boolean}, {"paymentMethods", "payment_methods", K::text},
          {"showPriceInLabels", "show_price_in_labels", K::boolean},
          {"showQrCodeInLabels", "show_qr_code_in_labels", K::boolean}, {"labelRatio", "label_ratio", K::text}}},
        {"sync_states", "Sync States", "sync_states",
         {{"entity", "entity", K::text}, {"lastPulledAt", "last_pulled_at", K::text},
          {"lastPushedAt", "last_pushed_at", K::text}}},
        {"product_custom_fields", "Product Custom Fields", "product_custom_fields",
         {{"productId", "product_id", K::text}, {"fieldName", "field_name", K::text},
          {"fieldValue", "field_value", K::text}, {"fieldType", "field_type", K::text},
          {"isRequired", "is_required", K::boolean}, {"sortOrder", "sort_order", K::integer}}},
    };
    return specs;
}

// `times`: over the system zone, read once per file; the C library's local
// time looks at /etc/localtime again for every date.
QString cell(sql::Statement& st, int i, Kind kind, LocalTimes& times)
{
    // NULL is dealt with before the kind, because SQLite reads a NULL as 0 when asked for a
    // number: an absent price would show as 0 and an absent date as a real one.
    if (st.isNull(i)) return kind == Kind::listText ? QStringLiteral("[]") : QString();
    // There is no default label, so a compiler can point out a Kind that was added without a case
    // here.
    switch (kind) {
    case Kind::text:
    case Kind::listText: return st.columnText(i);
    case Kind::real: return CellText::real(st.columnDouble(i));
    case Kind::integer: return QString::number(st.columnInt64(i));
    case Kind::boolean: return CellText::boolean(st.columnInt64(i) != 0);
    case Kind::dateTime: return times.text(st.columnInt64(i));
    case Kind::bytes: return CellText::bytes(st.columnBlob(i));
    }
    return {};
}

// A cell into the CSV writer: stored texts straight from the row, pictures
// encoded into the writer's buffer, numbers and booleans formatted on the
// stack, dates through `scratch`; no allocation per cell.
void addCsvCell(CsvWriter& csv, sql::Statement& st, int i, Kind kind, LocalTimes& times, QByteArray& scratch)
{
    // Same NULL rule as in cell(). The two functions must be changed together, or a CSV file and a
    // workbook of the same table would differ.
    if (st.isNull(i)) return csv.addUtf8Cell(kind == Kind::listText ? QByteArrayView("[]") : QByteArrayView());
    switch (kind) {
    case Kind::text:
    case Kind::listText: return csv.addUtf8Cell(st.columnUtf8(i));
    case Kind::bytes: return csv.addBase64Cell(st.columnBytes(i));
    case Kind::real: {
        char buffer[CellText::kRealBytes];
        return csv.addUtf8Cell(QByteArrayView(buffer, CellText::writeReal(st.columnDouble(i), buffer)));
    }
    case Kind::integer: {
        // The longest 64-bit value, -9223372036854775808, has 20 characters, so to_chars always
        // has room and its error code is not looked at. Its ptr marks the end of the digits; no
        // terminating zero is written.
        char buffer[24];
        return csv.addUtf8Cell(QByteArrayView(buffer, std::to_chars(buffer, buffer + sizeof buffer, st.columnInt64(i)).ptr));
    }
    case Kind::boolean: return csv.addUtf8Cell(st.columnInt64(i) != 0 ? QByteArrayView("true") : QByteArrayView("false"));
    case Kind::dateTime: {
        char buffer[CellText::kDateTimeBytes];
        // A negative length means the date was not formatted into the buffer. The break then leads
        // to the string route below the switch.
        if (const int n = times.write(st.columnInt64(i), buffer); n >= 0) return csv.addUtf8Cell(QByteArrayView(buffer, n));
        break;
    }
    }
    // Reached just by dates that write() turned down, as the other kinds have returned by now. The
    // buffer belongs to the caller, so the bytes outlive the view handed to the writer.
    scratch = cell(st, i, kind, times).toUtf8();
    csv.addUtf8Cell(scratch);
}

// The columns of the products table the stock files repeat, by position in
// its query: id, name, barcode, QR code, category.
std::array<int, 5> stockColumns(const TableSpec& spec)
{
    std::array<int, 5> at{};
    // Matched against the SQL expression and not the header, since the two differ: qr_code stands
    // under "qrCode". For the products table the result is {0, 3, 1, 2, 8}.
    const char* names[] = {"id", "name", "barcode", "qr_code", "category_name"};
    for (size_t n = 0; n < at.size(); ++n) {
        const auto found = std::find_if(spec.columns.begin(), spec.columns.end(),
                                        [&](const Column& c) { return std::strcmp(c.expression, names[n]) == 0; });
        // Without this check a column that is not found would give the index of the list's end, 15
        // for products, which is past the last result column.
        if (found == spec.columns.end()) throw std::logic_error("products export without a stock column");
        at[n] = int(found - spec.columns.begin());
    }
    return at;
}

// Keeps the stock files' cells of the row `st` stands on.
void keepStockProduct(sql::Statement& st, const std::array<int, 5>& columns, std::vector<StockProduct>& products)
{
    // Each row adds one entry, even when cells are NULL; those cells are left as they were
    // created. The others are copied out of the statement, because SQLite keeps a column's bytes
    // only until the next step.
    StockProduct& product = products.emplace_back();
    for (size_t n = 0; n < columns.size(); ++n)
        if (!st.isNull(columns[n])) product.cells[n] = st.columnUtf8(columns[n]).toByteArray();
}

// `stockProducts`, when given, receives each row's stock file cells.
qsizetype writeTable(sql::Connection& connection, const TableSpec& spec, const QString& path, FileFormat format,
                     std::vector<StockProduct>* stockProducts)
{
    QStringList header;
    QStringList expressions;
    std::vector<bool> texts;
    // One loop fills the header, the SELECT list and the text flags, so position n means the same
    // column in all three.
    for (const Column& c : spec.columns) {
        header << QString::fromLatin1(c.header);
        expressions << QString::fromLatin1(c.expression);
        // Base64 may start with "+", so bytes are guarded like texts.
        texts.push_back(c.kind == Kind::text || c.kind == Kind::listText || c.kind == Kind::bytes);
    }
    // For sync_states this gives "SELECT entity, last_pulled_at, last_pushed_at FROM sync_states".
    // The parts are joined in as plain SQL, which is acceptable only while they come from
    // tableSpecs() and never from input. There is no ORDER BY, so the row order is left to SQLite.
    auto st = connection.prepare(QStringLiteral("SELECT %1 FROM %2").arg(expressions.join(", "), QLatin1String(spec.from)));
    TableSink sink(path, format, texts);
    // Does nothing for a CSV file, so both formats can share these calls.
    sink.startSheet(QString::fromLatin1(spec.sheet));
    sink.addRow(header);
    const int count = static_cast<int>(spec.columns.size());
    LocalTimes times(QTimeZone::systemTimeZone());
    // Looked up once before the rows are read, and not at all for tables whose stock cells nobody
    // asked for.
    const std::array<int, 5> stock = stockProducts ? stockColumns(spec) : std::array<int, 5>{};
    // A CSV file takes its cells straight from the statement, one by one. A workbook has no such
    // writer and goes on to the loop below, which builds a list of strings per row.
    if (CsvWriter* csv = sink.csv()) {
        QByteArray scratch;
        while (st->step()) {
            csv->beginRow();
            for (int i = 0; i < count; ++i) addCsvCell(*csv, *st, i, spec.columns[i].kind, times, scratch);
            sink.csvRowDone();
            if (stockProducts) keepStockProduct(*st, stock, *stockProducts);
        }
        sink.finish();
        return 0;
    }
    QStringList row;
    while (st->step()) {
        if (stockProducts) keepStockProduct(*st, stock, *stockProducts);
        row.clear();
        for (int i = 0; i < count; ++i) row << cell(*st, i, spec.columns[i].kind, times);
        sink.addRow(row);
    }
    sink.finish();
    // Counted by the workbook over all its rows; the CSV branch has returned 0 already.
    return sink.oversizedCells();
}

}  // namespace

QString UnifiedImportExportService::getExportDirectory()
{
    // Both the missing location and a failed mkpath throw, so a caller that gets a path back has a
    // folder that exists. mkpath also succeeds when the folder is already there, which lets each
    // export call this.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) throw std::runtime_error("The documents folder is not available");
    const QString root = documents + QStringLiteral("/zibbo_exports");
    if (!QDir().mkpath(root)) throw std::runtime_error("Cannot create the folder " + root.toStdString());
    return root;
}

// The name is the prefix followed by the time in milliseconds since 1970, so "export_" at
// 1700000000000 gives "export_1700000000000". Later runs therefore sort after earlier ones with
// the same prefix.
QString UnifiedImportExportService::makeRunFolder(const QString& root, const QString& prefix)
{
    const QString folder = root + QLatin1Char('/') + prefix + QString::number(QDateTime::currentMSecsSinceEpoch());
    if (!QDir().mkpath(folder)) throw std::runtime_error("Cannot create the folder " + folder.toStdString());
    return folder;
}

// Runs on the calling thread and throws on the first table that fails. Files finished before that
// stay in the run folder, as nothing here removes them.
ExportRun UnifiedImportExportService::exportAllTables(AppDatabase& db, const QString& runFolder, FileFormat format,
                                                      const Progress& progress)
{
    sql::Connection& connection = db.connection();
    // One snapshot for every file.
    sql::Transaction snapshot(connection, sql::Transaction::Mode::deferred);
    ExportRun run;
    run.directory = runFolder;
    const auto& specs = tableSpecs();
    // The nine tables and the stock file make ten steps: progress goes from (1, 10) to (9, 10) in
    // the loop and reaches (10, 10) after the stock file.
    const int total = static_cast<int>(specs.size()) + 1;
    QStringList tableFiles;
    std::vector<StockProduct> stockProducts;
    for (const TableSpec& spec : specs) {
        const QString file = QString::fromLatin1(spec.file) + QLatin1Char('.') + fileExtension(format);
        const bool products = std::strcmp(spec.file, "products") == 0;
        // Just the products table gets the list to fill. The other tables pass null, which
        // switches the gathering off in writeTable.
        run.oversizedCells += writeTable(connection, spec, runFolder + QLatin1Char('/') + file, format,
                                         products ? &stockProducts : nullptr);
        run.paths << runFolder + QLatin1Char('/') + file;
        tableFiles << file;
        if (progress) progress(static_cast<int>(run.paths.size()), total);
    }
    // Has to follow the loop, which supplies both the file names and the product cells, and has to
    // stay inside the snapshot, so that its stock figures match the products file.
    const StockExportResult stock = StockExport::write(connection, runFolder, format, tableFiles, stockProducts);
    run.paths << stock.path;
    run.oversizedCells += stock.oversizedCells;
    if (progress) progress(total, total);
    // The export changes nothing in the database; the commit ends the read transaction.
    snapshot.commit();
    AppLogger::i(QStringLiteral("Successfully exported all tables to: %1 (format: %2)")
                     .arg(runFolder, format == FileFormat::csv ? QStringLiteral("csv") : QStringLiteral("excel")));
    return run;
}

// Makes its own run folder under root, unlike exportAllTables, which is given one. An error is
// logged here and thrown on, so the async caller does not log it a second time.
ExportRun UnifiedImportExportService::exportProductsStockWithFields(AppDatabase& db, const QString& root,
                                                                    FileFormat format, const QSet<QString>& keys)
{
    try {
        const QString folder = makeRunFolder(root, QStringLiteral("products_stock_"));
        sql::Transaction snapshot(db.connection(), sql::Transaction::Mode::deferred);
        const StockExportResult result = StockFieldsExport::write(db.connection(), folder, format, keys);
        snapshot.commit();
        AppLogger::i(QStringLiteral("Products stock exported to: %1").arg(result.path));
        return {{result.path}, folder, result.oversizedCells};
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error exporting products stock"), error);
        throw;
    }
}

// Exactly one of two things reaches done from the export itself: a run, or an empty run with an
// error text. If the context object is gone by then, done is not called.
void UnifiedImportExportService::exportProductsStockWithFieldsAsync(FileFormat format, QSet<QString> keys,
                                                                    QObject* context, Done done)
{
    QPointer<QObject> guard(context);
    // Taken before the task starts, so the export stays with the user who was current at the call,
    // even if that changes while the task waits for a worker.
    const std::optional<QString> user = AppDatabase::currentUsername();
    const QString path = user ? AppDatabase::pathFor(user) : QString();
    (void)QtConcurrent::run(orvo::workerPool(), [path, format, keys, guard, done = std::move(done)] {
        std::optional<ExportRun> run;
        QString error;
        try {
            const QString root = getExportDirectory();
            // Without a user the path is empty. Throwing here sends that case through the same
            // queued report as any other error.
            if (path.isEmpty()) throw NoOpenDatabaseError();
            std::unique_ptr<AppDatabase> db = AppDatabase::open(path);
            run = exportProductsStockWithFields(*db, root, format, keys);
            // Closed on the thread that opened it, before the result is posted.
            db->connection().close();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!guard) return;
        // Queued, so done runs in the context object's thread and not on the worker. The guard is
        // tested again there because the object may be destroyed while the call waits.
        QMetaObject::invokeMethod(guard.data(), [guard, done, run, error] {
            if (guard) done(run, error);
        }, Qt::QueuedConnection);
    });
}

// A missing file gives a warning, but its folder is still opened if it exists. A missing folder
// ends the call without a message of its own. Failures go to the log alone; the caller is told
// nothing.
void UnifiedImportExportService::openFolderAndSelectFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists()) AppLogger::w(QStringLiteral("File does not exist: ") + file.absoluteFilePath());
    if (!file.absoluteDir().exists()) return;
    if (!FileOpener::showInFolder(file.absoluteFilePath()))
        AppLogger::w(QStringLiteral("Failed to open folder: ") + file.absolutePath());
}

void UnifiedImportExportService::exportAllTablesAsync(FileFormat format, QObject* context, Done done, Progress progress)
{
    QPointer<QObject> guard(context);
    const std::optional<QString> user = AppDatabase::currentUsername();
    if (!user) {
        // Here done runs directly, before this function returns, so a caller must be ready for it
        // at the time of the call. The other outcomes arrive later through the event queue.
        done(std::nullopt, QString::fromUtf8(NoOpenDatabaseError().what()));
        return;
    }
    const QString path = AppDatabase::pathFor(user);
    // Stays empty when no progress is wanted, which exportAllTables checks before each call.
    // Otherwise it carries each step from the worker to the context object's thread.
    Progress relay;
    if (progress) {
        relay = [guard, progress = std::move(progress)](int done, int total) {
            QMetaObject::invokeMethod(guard.data(), [guard, progress, done, total] {
                if (guard) progress(done, total);
            }, Qt::QueuedConnection);
        };
    }
    (void)QtConcurrent::run(orvo::workerPool(), [path, format, guard, done = std::move(done), relay = std::move(relay)] {
        std::optional<ExportRun> run;
        QString error;
        try {
            // The worker's own connection, closed on this thread.
            std::unique_ptr<AppDatabase> db = AppDatabase::open(path);
            // The run folder is made after the database has opened, so a database that cannot be
            // opened leaves no empty folder behind.
            run = exportAllTables(*db, makeRunFolder(getExportDirectory(), QStringLiteral("export_")), format,
                                  relay);
            db->connection().close();
        } catch (const std::exception& e) {
            // Logged here because exportAllTables throws without logging.
            AppLogger::e(QStringLiteral("Error exporting tables"), e);
            error = QString::fromUtf8(e.what());
        }
        if (!guard) return;
        // Posted from the same worker to the same object as the progress steps. Qt delivers such
        // events in order, so done comes after the last step.
        QMetaObject::invokeMethod(guard.data(), [guard, done, run, error] {
            if (guard) done(run, error);
        }, Qt::QueuedConnection);
    });
}

}  // namespace orvo
