// Importing 50,000 products (half without a barcode) from a CSV file, from
// a workbook and from an .xls workbook into an empty business file, the dialogs answered (columns as
// chosen for the user, prices in dollars), against the bare reader plus
// hand-written sqlite3 inserts of the same rows in one transaction. The
// import also reports its write transaction's length (what a till write may
// wait behind it) and how many progress steps it gave. Run one benchmark per
// process (--benchmark_filter) to read its peak_rss_mb. The .xls file is
// converted from the workbook by gnumeric's ssconvert; without it those two
// benchmarks are skipped.
#include "app/data/app_database.h"
#include "app/features/table_export/services/table_import_job.h"
#include "app/features/table_export/services/table_sink.h"
#include "app/features/table_export/spreadsheet/csv_reader.h"
#include "app/features/table_export/spreadsheet/xls_reader.h"
#include "app/features/table_export/spreadsheet/xlsx_reader.h"
#include "base/sqlite/connection.h"
#include "bench/bare_sqlite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace orvo;

namespace {

// Times two ways of loading the same products into an empty SQLite file, for three source formats.
// A source is written once into a temporary folder shared by the whole process, so the first
// benchmark to need it creates it and later ones reuse it. BM_Import drives TableImportJob, while
// BM_Bare feeds the reader's rows into one prepared insert. In both, an iteration makes its own
// database and deletes it with the timer paused, so it never meets rows from an earlier one.
constexpr int kProducts = 50000;

QTemporaryDir& folder()
{
    // Built on first use and destroyed at process exit, which deletes the sources made in it.
    static QTemporaryDir dir;
    return dir;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200. It is the process's high-water
    // mark and never falls, so a benchmark also shows the peak of those run before it.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// products.csv or products.xlsx, written once.
QString sourceFile(FileFormat format)
{
    const QString path = folder().filePath(QStringLiteral("products.") + fileExtension(format));
    if (QFile::exists(path)) return path;
    // One flag per column, in the order of the header row below: true for name, barcode and
    // category, false for price, cost and stockqty.
    TableSink sink(path, format, {true, true, false, false, false, true});
    sink.startSheet(QStringLiteral("Products"));
    sink.addRow({"name", "barcode", "price", "cost", "stockqty", "category"});
    for (int i = 1; i <= kProducts; ++i) {
        // Product 3 gets barcode 1000000000003, price 0.75, cost 0.3, stock 3 and Category 3;
        // product 4 gets an empty barcode, as even numbers do.
        sink.addRow({QStringLiteral("Product number %1").arg(i), i % 2 ? QString::number(1000000000000LL + i) : QString(),
                     QString::number(i * 0.25), QString::number(i * 0.1), QString::number(i % 100),
                     QStringLiteral("Category %1").arg(i % 20)});
    }
    sink.finish();
    return path;
}

// products.xls made from products.xlsx once; empty without ssconvert.
QString olderWorkbook()
{
    const QString path = folder().filePath(QStringLiteral("products.xls"));
    if (QFile::exists(path)) return path;
    // The .xlsx is created, if need be, while the arguments are built, so it exists before the
    // converter starts. QProcess::execute returns a negative number when the program cannot be
    // started, which ends in the empty path below.
    const int converted = QProcess::execute(QStringLiteral("ssconvert"),
                                            {QStringLiteral("--export-type=Gnumeric_Excel:excel_biff8"),
                                             sourceFile(FileFormat::excel), path});
    return converted == 0 && QFile::exists(path) ? path : QString();
}

QString benchSource(FileFormat format, bool older)
{
    return older ? olderWorkbook() : sourceFile(format);
}

// A new empty business file with its schema.
QString freshBusinessFile()
{
    // The counter gives each call a new file name, so an existing database is never reopened here.
    static int n = 0;
    const QString path = folder().filePath(QStringLiteral("business_%1.db").arg(++n));
    std::unique_ptr<AppDatabase> db = AppDatabase::open(path);
    // BM_Bare opens this file with plain sqlite3 and creates no tables, so products has to exist
    // by the time the path is returned.
    db->connection().exec("SELECT count(*) FROM products");
    db->connection().close();
    return path;
}

void BM_Import(benchmark::State& state, FileFormat format, bool older = false)
{
    const QString source = benchSource(format, older);
    if (source.isEmpty()) return state.SkipWithError("ssconvert is not installed");
    double longestTransactionMs = 0;
    qint64 steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshBusinessFile();
        std::unique_ptr<AppDatabase> db = AppDatabase::open(path);
        ImportFileRequest request;
        request.path = source;
        request.format = format;
        // Reading the headers and choosing the columns happen with the timer paused; only the run
        // call and its callback are measured.
        request.headers = TableImportJob::readHeaders(source, format);
        request.mapping = ColumnMapping::preselect(request.headers, ColumnMapping::fields(ImportKind::products));
        state.ResumeTiming();
        QElapsedTimer transaction;
        steps = 0;
        // The clock starts at the call with done at 0 and is read when done reaches total. The
        // longest time over the iterations is kept, while steps restarts at 0 and so reports the
        // last iteration alone, its call at 0 included.
        const ImportReport report = TableImportJob::run(*db, request, [&](qint64 done, qint64 total) {
            ++steps;
            if (done == 0) transaction.start();  // the write pass begins
            if (done == total) longestTransactionMs = std::max(longestTransactionMs, transaction.nsecsElapsed() / 1e6);
        });
        if (report.imported != kProducts) state.SkipWithError("not every product was imported");
        state.PauseTiming();
        // The database is released before its file is deleted.
        db.reset();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["write_transaction_ms"] = longestTransactionMs;
    state.counters["progress_steps"] = static_cast<double>(steps);
    state.counters["peak_rss_mb"] = peakRssMb();
}

// The reader of the format and sqlite3 inserts, one transaction.
void BM_Bare(benchmark::State& state, FileFormat format, bool older = false)
{
    const QString source = benchSource(format, older);
    if (source.isEmpty()) return state.SkipWithError("ssconvert is not installed");
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshBusinessFile();
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        state.ResumeTiming();
        bench::exec(db, "BEGIN");
        sqlite3_stmt* insert = bench::prepare(
            db, "INSERT INTO products (id, name, barcode, price, cost, stock_qty, category_name, vendor_ids) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, '[]')");
        // Fields are taken by position, in the column order sourceFile writes: 0 name, 1 barcode,
        // 2 price, 3 cost, 4 stock, 5 category. A change of order there must be made here too. The
        // byte arrays die with each call, hence SQLITE_TRANSIENT, which makes SQLite copy the
        // text.
        const auto write = [&](const QStringList& row) {
            const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
            const QByteArray name = row[0].toUtf8();
            const QByteArray barcode = row[1].toUtf8();
            const QByteArray category = row[5].toUtf8();
            sqlite3_bind_text(insert, 1, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, name.constData(), -1, SQLITE_TRANSIENT);
            // The even-numbered products have no barcode and are stored with NULL, not with empty
            // text.
            if (barcode.isEmpty()) sqlite3_bind_null(insert, 3);
            else sqlite3_bind_text(insert, 3, barcode.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 4, row[2].toDouble());
            sqlite3_bind_double(insert, 5, row[3].toDouble());
            sqlite3_bind_int64(insert, 6, row[4].toLongLong());
            sqlite3_bind_text(insert, 7, category.constData(), -1, SQLITE_TRANSIENT);
            bench::step(insert);
        };
        QStringList row;
        if (format == FileFormat::csv) {
            QFile file(source);
            file.open(QIODevice::ReadOnly);
            CsvReader reader(file);
            // The first row holds the headers and is dropped; otherwise "name" would be inserted
            // as a product.
            reader.next(row);
            while (reader.next(row)) write(row);
        } else if (older) {
            XlsReader reader(source);
            reader.next(row);
            while (reader.next(row)) write(row);
        } else {
            XlsxReader reader(source);
            reader.next(row);
            while (reader.next(row)) write(row);
        }
        sqlite3_finalize(insert);
        // The commit falls inside the timed part, so its writing to disk counts.
        bench::exec(db, "COMMIT");
        state.PauseTiming();
        // The statement is already finalized here; sqlite3_close refuses a connection that still
        // has one open.
        sqlite3_close(db);
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

BENCHMARK_CAPTURE(BM_Import, csv, FileFormat::csv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Bare, csv, FileFormat::csv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Import, xlsx, FileFormat::excel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Bare, xlsx, FileFormat::excel)->Unit(benchmark::kMillisecond)->Iterations(3);
// The format stays excel for .xls; the extra true picks the converted file and, in BM_Bare,
// XlsReader.
BENCHMARK_CAPTURE(BM_Import, xls, FileFormat::excel, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Bare, xls, FileFormat::excel, true)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
