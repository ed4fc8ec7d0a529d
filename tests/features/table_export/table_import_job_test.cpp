// One picked file through the worker's job: the check pass that refuses a bad
// file before anything is written, progress by the percent, a cancel, and a
// business file that fills up part-way.
#include "app/data/app_database.h"
#include "app/features/table_export/services/import_result.h"
#include "app/features/table_export/services/table_import_job.h"
#include "app/features/table_export/spreadsheet/xls_child_reader.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/sql_error.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// The .xls reader's process, as built beside these tests.
[[maybe_unused]] const bool kXlsHelperSet = (XlsChildReader::setHelperPath(QStringLiteral(ORVO_XLS_READER)), true);

// gtest builds a new fixture object for each TEST_F, so every test starts with its own temporary
// folder and a new business.db in it, and nothing one test imports is seen by the next.
class TableImportJobTest : public ::testing::Test {
protected:
    void SetUp() override { db_ = AppDatabase::open(dir_.filePath("business.db")); }

    // The QFile is local, so it is closed and flushed when the function returns, before the caller
    // hands the path to a reader. A second call with the same name replaces the content.
    QString write(const char* name, const QByteArray& bytes)
    {
        QFile file(dir_.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // "name,barcode" and `rows` products P1.. with barcodes 1..
    QString productsFile(int rows, const QByteArray& tail = {})
    {
        QByteArray bytes = "name,barcode\n";
        // Distinct names and barcodes make each row a product of its own; a barcode met twice in
        // one file would be refused and lower the imported count.
        for (int i = 1; i <= rows; ++i) bytes += "P" + QByteArray::number(i) + "," + QByteArray::number(i) + "\n";
        // The tail follows the last newline, so it starts as data row rows + 1: after 50 products
        // it is row 51.
        return write("products.csv", bytes + tail);
    }
    // Reads the headers from the file itself, so the file must exist and a bad one can throw here,
    // before run() is called. It preselects product columns and leaves kind at its default, so
    // contacts need a request of their own.
    ImportFileRequest request(const QString& path, FileFormat format = FileFormat::csv)
    {
        ImportFileRequest r;
        r.path = path;
        r.format = format;
        r.headers = TableImportJob::readHeaders(path, format);
        r.mapping = ColumnMapping::preselect(r.headers, ColumnMapping::fields(ImportKind::products));
        return r;
    }
    qint64 products() { return db_->connection().queryValue("SELECT count(*) FROM products")->integer(); }
    QString text(const std::string& sql) { return db_->connection().queryValue(sql)->text(); }

    // Declared before db_ and so destroyed after it: the database is closed before its folder is
    // removed.
    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> db_;
};

TEST_F(TableImportJobTest, ProgressMovesByThePercentAndEndsAtTheTotal)
{
    QList<QPair<qint64, qint64>> seen;
    const ImportReport report = TableImportJob::run(*db_, request(productsFile(250)),
                                                    [&](qint64 done, qint64 total) { seen.append({done, total}); });
    EXPECT_EQ(report.imported, 250);
    EXPECT_EQ(products(), 250);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.front(), qMakePair(qint64(0), qint64(250)));
    EXPECT_EQ(seen.back(), qMakePair(qint64(250), qint64(250)));
    // One percent of 250 rows is 2.5 rows, so a call at 0 and one for each percent make 101; the
    // two bounds leave one call of slack either way.
    EXPECT_LE(seen.size(), 102);
    EXPECT_GE(seen.size(), 100);
    // Strictly rising: a step that repeats the same row count, such as a second call at 250, fails
    // here.
    for (qsizetype i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].first, seen[i - 1].first);
}

// The bad row is the last: the check pass refuses the file before a row is written.
TEST_F(TableImportJobTest, AFileBadAtItsEndWritesNothing)
{
    const QString path = productsFile(50, "\"never closed,9\n");
    int progressCalls = 0;
    try {
        (void)TableImportJob::run(*db_, request(path), [&](qint64, qint64) { ++progressCalls; });
        FAIL() << "the file was taken";
    } catch (const SpreadsheetReadError& e) {
        // 50 good rows come first, so the message has to name row 51, counted without the header.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("51")) << e.what();
    }
    // Not even the opening call with 0 done is made, since the file is refused before the writing
    // starts.
    EXPECT_EQ(progressCalls, 0);
    EXPECT_EQ(products(), 0);
}

TEST_F(TableImportJobTest, HeadersOfEmptyAndUnreadableFiles)
{
    // A file without a header line is no error here: it gives an empty list. The two below do
    // throw, one being plain CSV text under a workbook's name, the other only four bytes long.
    EXPECT_TRUE(TableImportJob::readHeaders(write("empty_products.csv", ""), FileFormat::csv).isEmpty());
    EXPECT_THROW((void)TableImportJob::readHeaders(write("products.xlsx", "name,barcode\nA,1\n"), FileFormat::excel),
                 SpreadsheetReadError);
    EXPECT_THROW((void)TableImportJob::readHeaders(write("products.xls", "\xD0\xCF\x11\xE0"), FileFormat::excel),
                 SpreadsheetReadError);
}

TEST_F(TableImportJobTest, ACancelInTheCheckPassWritesNothing)
{
    // The first question is answered with false and the second with true, so the run must ask at
    // least twice within 3000 rows; if it asked once, nothing would be thrown and the test would
    // fail.
    int asked = 0;
    EXPECT_THROW((void)TableImportJob::run(*db_, request(productsFile(3000)), {}, [&] { return ++asked > 1; }),
                 ImportCancelled);
    EXPECT_EQ(products(), 0);
}

// The business file reaches its page limit part-way: the whole file is rolled
// back and the failure goes to the caller, never reported as refused rows.
TEST_F(TableImportJobTest, AFullBusinessFileRollsTheWholeFileBack)
{
    auto& c = db_->connection();
    const qint64 pages = c.queryValue("PRAGMA page_count")->integer();
    // The limit belongs to this connection and is not stored in the file, so it must be set on the
    // one the import uses. It is counted from the present size because the empty schema already
    // takes pages. To fit in 300 more, 40,000 products would need over 133 rows to a page, indexes
    // included.
    c.exec("PRAGMA max_page_count = " + std::to_string(pages + 300));
    try {
        (void)TableImportJob::run(*db_, request(productsFile(40'000)));
        FAIL() << "the file fitted";
    } catch (const sql::SqlError& e) {
        EXPECT_EQ(e.code(), SQLITE_FULL) << e.what();
    }
    EXPECT_EQ(products(), 0);
    // The limit is still in force, so this shows that the rollback left room and a connection that
    // still takes writes.
    c.exec("INSERT INTO products (id, name, price, cost) VALUES ('after', 'After', 1, 1)");
    EXPECT_EQ(products(), 1);
}

// Workbooks in the older binary format import like any other file; one the
// reader refuses writes nothing.
TEST_F(TableImportJobTest, XlsWorkbooksImportOrWriteNothing)
{
    const auto sample = [](const char* name) { return QStringLiteral(ORVO_TABLE_SAMPLES "/") + QLatin1String(name); };
    ImportFileRequest items = request(sample("products.xls"), FileFormat::excel);
    // Set by hand after the preselection; insert() replaces an entry already there under the same
    // key.
    items.mapping.insert("stockqty", "Stock");
    const ImportReport goods = TableImportJob::run(*db_, items);
    EXPECT_EQ(goods.imported, 3);
    EXPECT_EQ(goods.blankNames, 1);
    // A NULL in a || chain makes the whole chain NULL, and group_concat skips it, so without
    // ifnull a product with an empty column would vanish from the text. Far Cell shows it: no
    // barcode, yet it is listed, with its negative price kept. The inner ORDER BY settles the
    // order of the rows.
    EXPECT_EQ(text("SELECT group_concat(name || '|' || ifnull(barcode, '') || '|' || ifnull(price, '-') || '|' || "
                   "ifnull(cost, '-') || '|' || ifnull(stock_qty, '-'), ';') FROM (SELECT * FROM products ORDER BY name)"),
              "Café Latte|0012345678905|12.5|7.0|3;Far Cell||-5.0|0.0|0;شاي أخضر|1234567890123|1250.5|625.25|7");

    // Filled in by hand because request() would match the headers against the product fields.
    ImportFileRequest people;
    people.path = sample("contacts.xls");
    people.format = FileFormat::excel;
    people.kind = ImportKind::contacts;
    people.headers = TableImportJob::readHeaders(people.path, people.format);
    people.mapping = ColumnMapping::preselect(people.headers, ColumnMapping::fields(ImportKind::contacts));
    people.mapping.insert("phonenumber", "Phone Number");
    EXPECT_EQ(TableImportJob::run(*db_, people).imported, 2);
    // Phone numbers stay text: the leading + and the leading 0 both survive the workbook.
    EXPECT_EQ(text("SELECT group_concat(name || '|' || phone_number, ';') FROM (SELECT * FROM contacts ORDER BY name)"),
              "Karim Saleh|+9613123456;Rana Haddad|03123456");

    QFile whole(sample("products.xls"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // One whole file the reader refuses, and the first 2000 bytes of a good one. The tables are
    // emptied before each, lines ahead of the invoices they belong to, so a count of 0 afterwards
    // speaks for that file alone.
    for (const QString& bad : {sample("products_biff5.xls"), write("cut_products.xls", whole.read(2000))}) {
        // The first file's stock moved in under an adjustment document that names its products.
        db_->connection().exec("DELETE FROM invoice_lines; DELETE FROM invoices; DELETE FROM products");
        // Headers and mapping come from the good workbook: reading them from the bad file could
        // throw outside EXPECT_THROW, and the refusal has to come from run().
        ImportFileRequest refused;
        refused.path = bad;
        refused.format = FileFormat::excel;
        refused.mapping = items.mapping;
        refused.headers = items.headers;
        EXPECT_THROW((void)TableImportJob::run(*db_, refused), SpreadsheetReadError) << bad.toStdString();
        EXPECT_EQ(products(), 0);
    }
}

TEST(ImportResultTest, TextForm)
{
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_EQ((ImportResult{"products", 3, 1, FileFormat::csv}.toString()),
              "ImportResult(products: 3 imported, 1 skipped, format: csv)");
    EXPECT_EQ((ImportResult{"contacts", 5, 0, FileFormat::excel}.toString()),
              "ImportResult(contacts: 5 imported, 0 skipped, format: excel)");
}

}  // namespace
}  // namespace orvo
