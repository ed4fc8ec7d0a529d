// Rows of contacts and products files into a real business file: merges,
// restores, refused rows, files that write nothing at all, and a round trip
// through a spreadsheet written by another library.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"
#include "app/features/table_export/services/table_import.h"
#include "app/features/table_export/services/table_import_job.h"
#include "app/features/table_export/services/import_row_reader.h"
#include "app/features/table_export/services/unified_import_export_service.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo {
namespace {

class TableImportTest : public ::testing::Test {
protected:
    void SetUp() override { db_ = AppDatabase::open(dir_.filePath("business.db")); }

    ImportReport run(ImportKind kind, const QList<QStringList>& rows, const ImportCurrency& currency = {})
    {
        qsizetype at = 1;
        const QStringList headers = rows.value(0);
        return TableImport::importRows(*db_, kind, headers,
                                       ColumnMapping::preselect(headers, ColumnMapping::fields(kind)),
                                       [&](QStringList& row) {
                                           if (at >= rows.size()) return false;
                                           row = rows[at++];
                                           return true;
                                       },
                                       currency);
    }
    // The rows of one file of a CSV export of the open business file.
    QList<QStringList> exportedRows(int file)
    {
        const QString folder = UnifiedImportExportService::makeRunFolder(dir_.path(), "export_");
        const ExportRun exported = UnifiedImportExportService::exportAllTables(*db_, folder, FileFormat::csv);
        QList<QStringList> rows;
        ImportRowReader reader(exported.paths.value(file), FileFormat::csv);
        for (QStringList row; reader.next(row);) rows << row;
        return rows;
    }
    QString value(const std::string& sql)
    {
        auto st = db_->connection().prepare(sql);
        const QString text = st->step() ? (st->isNull(0) ? QStringLiteral("NULL") : st->columnText(0)) : QString();
        st->reset();
        return text;
    }

    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> db_;
};

TEST_F(TableImportTest, ProductsMergeRestoreDeletedAndReportRefusedRows)
{
    auto& c = db_->connection();
    c.exec("INSERT INTO products (id, name, barcode, price, cost) VALUES ('live', 'Live', 'LIVE1', 1, 1)");
    c.exec("INSERT INTO products (id, remote_id, name, barcode, price, cost, custom_fields, subcategory_name, "
           "type, deleted_at, is_pushed) VALUES ('old', 42, 'Old', 'DEL1', 1, 1, '{\"a\":1}', 'Sub', 'service', 5, 1)");
    c.exec("INSERT INTO products (id, name, price, cost) VALUES ('loose', 'Loose', 1, 1)");
    c.exec("INSERT INTO products (id, name, price, cost) VALUES ('t1', 'Twin', 1, 1)");
    c.exec("INSERT INTO products (id, name, price, cost) VALUES ('t2', 'Twin', 1, 1)");
    const ImportReport report = run(ImportKind::products, {
        {"name", "barcode", "price", "cost", "stockqty", "image_base64", "category"},
        {"Tea", "12345", "1,250.50", "$12", "7.0", "TWFu", "Drinks"},
        {"Tea %1 again", "000000012345", "1", "1", "", "", ""},
        {"Live", "LIVE1", "1", "1", "", "", ""},
        {"Back", "DEL1", "-5", "2", "3", "", ""},
        {"Bad", "B2", "12,5", "1", "", "", ""},
        {"   ", "B3", "1", "1", "", "", ""},
        {"Loose", "", "1", "1", "", "", ""},
        {"Twin", "", "1", "1", "", "", ""},
        {"'=SUM(A1)", "0012345678905", "", "", "", "", ""},
    });
    EXPECT_EQ(report.imported, 3);
    EXPECT_EQ(report.unchanged, 2) << "Live and Loose are in the file as they are stored";
    EXPECT_EQ(report.updated, 0);
    EXPECT_EQ(report.blankNames, 1);
    ASSERT_EQ(report.refused.size(), 3);
    // The same barcode twice in one file: which row is meant is not known.
    EXPECT_EQ(report.refused[0].row, 2);
    // The name stands as written, its "%1" included.
    EXPECT_TRUE(report.refused[0].reason.contains("\"Tea %1 again\" is already in row 1 of this file")) << report.refused[0].reason.toStdString();
    EXPECT_EQ(report.refused[1].row, 5);
    EXPECT_TRUE(report.refused[1].reason.contains("Price \"12,5\" is not an amount"));
    EXPECT_EQ(report.refused[2].row, 8);
    EXPECT_TRUE(report.refused[2].reason.contains("More than one product without barcode"));

    EXPECT_EQ(value("SELECT name || '|' || price || '|' || cost || '|' || stock_qty || '|' || hex(image) || '|' || "
                    "category_name || '|' || vendor_ids || '|' || is_pushed FROM products WHERE barcode = '000000012345'"),
              "Tea|1250.5|12.0|7|4D616E|Drinks|[]|0");
    EXPECT_EQ(value("SELECT id || '|' || name || '|' || price || '|' || stock_qty || '|' || remote_id || '|' || "
                    "custom_fields || '|' || subcategory_name || '|' || type || '|' || ifnull(deleted_at, 'live') || "
                    "'|' || is_pushed FROM products WHERE barcode = 'DEL1'"),
              "old|Back|-5.0|3|42|{\"a\":1}|Sub|service|live|0");
    // Cells are taken as they stand: only the CSV reader removes the export's apostrophe.
    EXPECT_EQ(value("SELECT name FROM products WHERE barcode = '0012345678905'"), "'=SUM(A1)");
    EXPECT_EQ(value("SELECT count(*) FROM products"), "7");
}

TEST_F(TableImportTest, PoundsAreStoredAsDollars)
{
    (void)run(ImportKind::products, {{"name", "barcode", "price"}, {"Tea", "1", "150,000"}}, {"LBP", 89500});
    EXPECT_NEAR(value("SELECT price FROM products").toDouble(), 150000.0 / 89500.0, 1e-12);
}

TEST_F(TableImportTest, ContactsKeepTheirTextsAndADuplicatePhoneIsRefused)
{
    db_->connection().exec("INSERT INTO contacts (id, name, phone_number) VALUES ('c0', 'Rami', '+9613123456')");
    const ImportReport report = run(ImportKind::contacts, {
        {"Name", "phoneNumber", "type"},
        {"Maya", "03123456", ""},
        {"Other Rami", "+9613123456", "business"},
        {"", "", ""},
        {"  ", "70123456", "business"},
    });
    EXPECT_EQ(report.imported, 1);
    // A blank line, or a row without the required name, is no contact: passed over and counted.
    EXPECT_EQ(report.blankNames, 2);
    ASSERT_EQ(report.refused.size(), 1);
    EXPECT_EQ(report.refused[0].row, 2);
    // Said for the user: the column and why, not the database's words and statement.
    EXPECT_EQ(report.refused[0].reason, QStringLiteral("Phone Number \"+9613123456\" is already used by another contact"));
    EXPECT_EQ(value("SELECT phone_number || '|' || type FROM contacts WHERE name = 'Maya'"), "03123456|individual");
    EXPECT_EQ(value("SELECT count(*) FROM contacts WHERE trim(name) = ''"), "0");
}

// A file refused part-way and a cancel leave the business file as it was.
TEST_F(TableImportTest, ABadFileOrACancelWritesNothing)
{
    const QStringList headers = {"name", "barcode"};
    const auto mapping = ColumnMapping::preselect(headers, ColumnMapping::fields(ImportKind::products));
    int given = 0;
    const auto brokenAtThird = [&](QStringList& row) {
        if (++given == 3) throw SpreadsheetReadError("A quote opened in row 3 is never closed");
        row = {QStringLiteral("P%1").arg(given), QString::number(given)};
        return true;
    };
    EXPECT_THROW((void)TableImport::importRows(*db_, ImportKind::products, headers, mapping,
                                               brokenAtThird),
                 SpreadsheetReadError);
    given = 0;
    const auto endless = [&](QStringList& row) {
        row = {QStringLiteral("P%1").arg(++given), QString::number(given)};
        return true;
    };
    EXPECT_THROW((void)TableImport::importRows(*db_, ImportKind::products, headers, mapping, endless, {},
                                               [&] { return given >= 5; }),
                 ImportCancelled);
    EXPECT_EQ(value("SELECT count(*) FROM products"), "0");
}

// What the export writes imports into an empty file with no column chosen.
TEST_F(TableImportTest, ExportedProductsImportBackUnchanged)
{
    auto& c = db_->connection();
    c.exec("INSERT INTO products (id, name, barcode, qr_code, price, cost, stock_qty, display_stock_qty, image, "
           "category_name) VALUES ('a', '=SUM(A1)', '0012345678905', '03123456', 12.5, 3, 7, 7, x'4d616e', 'Drinks'), "
           "('b', 'Tea, \"green\"', '+9613123456', NULL, 2, 1, 0, 0, NULL, NULL)");
    const QList<QStringList> rows = exportedRows(0);

    db_ = AppDatabase::open(dir_.filePath("empty.db"));
    const ImportReport report = run(ImportKind::products, rows);
    EXPECT_EQ(report.imported, 2);
    EXPECT_EQ(value("SELECT group_concat(name || '|' || barcode || '|' || ifnull(qr_code, '') || '|' || price || '|' || cost || '|' || stock_qty || "
                    "'|' || ifnull(hex(image), '') || '|' || category_name || '|' || display_stock_qty, ';') FROM "
                    "(SELECT * FROM products ORDER BY barcode)").toStdString(),
              "Tea, \"green\"|+9613123456||2.0|1.0|0|||0;=SUM(A1)|0012345678905|03123456|12.5|3.0|7|4D616E|Drinks|7")
        << "the imported stock is the stock on hand";
}

// The contacts export imports back into its own business without doubling a
// contact, and into another without the deleted ones.
TEST_F(TableImportTest, ExportedContactsImportBackWithoutDoubling)
{
    db_->connection().exec("INSERT INTO contacts (id, name, phone_number, deleted_at) VALUES "
                           "('c1', 'Maya, \"M\"', NULL, NULL), ('c2', 'رامي', '+9613123456', NULL), "
                           "('c3', 'Gone', NULL, 5)");
    const QList<QStringList> rows = exportedRows(1);
    ASSERT_EQ(rows.size(), 3) << "the header and the two live contacts";

    const ImportReport again = run(ImportKind::contacts, rows);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.unchanged, 2);
    EXPECT_TRUE(again.refused.isEmpty());
    EXPECT_EQ(value("SELECT count(*) FROM contacts"), "3");

    db_ = AppDatabase::open(dir_.filePath("other.db"));
    QList<QStringList> twice = rows;
    twice << rows[1];
    const ImportReport other = run(ImportKind::contacts, twice);
    EXPECT_EQ(other.imported, 2);
    ASSERT_EQ(other.refused.size(), 1);
    EXPECT_EQ(other.refused[0].row, 3);
    EXPECT_EQ(value("SELECT group_concat(name, '|') FROM (SELECT name FROM contacts ORDER BY name)"),
              "Maya, \"M\"|رامي");
}

// A product already there is found by the file's id, else its barcode, else
// its name, and gets only the values that differ, each said by row and the
// product marked for the next sync; one the file holds as it is stays unsent-free.
TEST_F(TableImportTest, LiveProductsMergeByIdThenBarcodeAndSayWhatChanged)
{
    auto& c = db_->connection();
    c.exec("INSERT INTO warehouses (id, name, code, is_default) VALUES ('w1', 'Main', 'M', 1), ('w2', 'Back', 'B', 0)");
    c.exec("INSERT INTO products (id, name, barcode, price, cost, category_name, is_pushed) VALUES "
           "('a', 'Tea', 'A1', 1.5, 1, 'Drinks', 1), ('b', 'Soap', 'B1', 2, 1, NULL, 1), "
           "('c', 'Rice', 'C1', 3, 2, NULL, 1), ('d', 'Salt', 'D1', 4, 2, NULL, 1), "
           "('e', 'Oil', 'E1', 5, 3, NULL, 1), ('f', 'Same', 'F1', 6, 3, NULL, 1)");
    c.exec("INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity) VALUES "
           "('s1', 'w1', 'e', 10, 10), ('s2', 'w2', 'e', 4, 4)");
    c.exec("UPDATE warehouse_stock SET is_pushed = 1");
    const ImportReport report = run(ImportKind::products, {
        {"id", "barcode", "name", "price", "cost", "stockqty", "category"},
        {"a", "A1", "Tea", "1.75", "1.0", "0", "Drinks"},    // price, by id
        {"b", "B2", "Soap", "2.0", "1.0", "0", ""},          // a new barcode, by id
        {"", "C1", "Brown Rice", "3.0", "2.0", "0", ""},     // a new name, by barcode
        {"elsewhere", "D1", "Salt", "4.0", "2.5", "0", ""},  // an id of another file: by barcode
        {"e", "E1", "Oil", "5.0", "3.0", "16", ""},          // the total stock 14 -> 16
        {"f", "F1", "Same", "6.0", "3.0", "0", ""},          // as stored
    });
    EXPECT_EQ(report.imported, 0);
    EXPECT_EQ(report.updated, 5);
    EXPECT_EQ(report.unchanged, 1);
    EXPECT_TRUE(report.refused.isEmpty()) << report.refused.value(0).reason.toStdString();
    const struct {
        qint64 row;
        const char* product;
        const char* change;
    } expected[] = {{1, "Tea", "Price: 1.5 → 1.75"},
                    {2, "Soap", "Barcode: \"B1\" → \"B2\""},
                    {3, "Brown Rice", "Name: \"Rice\" → \"Brown Rice\""},
                    {4, "Salt", "Cost: 2.0 → 2.5"},
                    {5, "Oil", "Stock: 14 → 16"}};
    ASSERT_EQ(report.changed.size(), 5);
    for (qsizetype i = 0; i < report.changed.size(); ++i) {
        EXPECT_EQ(report.changed[i].row, expected[i].row);
        EXPECT_EQ(report.changed[i].product, QString::fromUtf8(expected[i].product));
        EXPECT_EQ(report.changed[i].describe(), QStringList{QString::fromUtf8(expected[i].change)});
    }
    EXPECT_EQ(value("SELECT group_concat(id || ':' || name || '|' || barcode || '|' || price || '|' || cost || '|' || "
                    "is_pushed, ';') FROM (SELECT * FROM products ORDER BY id)").toStdString(),
              "a:Tea|A1|1.75|1.0|0;b:Soap|B2|2.0|1.0|0;c:Brown Rice|C1|3.0|2.0|0;d:Salt|D1|4.0|2.5|0;"
              "e:Oil|E1|5.0|3.0|1;f:Same|F1|6.0|3.0|1");
    // The stock's difference lands in the default warehouse as a move that
    // waits for its adjustment document's push (the row is never sent as a
    // figure); the other warehouse keeps its own.
    EXPECT_EQ(value("SELECT group_concat(warehouse_id || '=' || display_stock_quantity || '/' || is_pushed, ';') FROM "
                    "(SELECT * FROM warehouse_stock WHERE product_id = 'e' ORDER BY warehouse_id)"),
              "w1=12/1;w2=4/1");
    EXPECT_EQ(value("SELECT group_concat(u.warehouse_id || ':' || u.product_id || ':' || u.quantity || ':' || "
                    "i.order_type || ':' || l.quantity || ':' || l.notes, ';') FROM sync_unbooked_stock u "
                    "JOIN invoices i ON u.document = 'invoices:' || i.id JOIN invoice_lines l ON l.invoice_id = i.id"),
              "w1:e:2:stockAdjustment:2:Stock imported");
    EXPECT_EQ(value("SELECT count(*) FROM products"), "6") << "nothing added";
}

// A short digit barcode the business has (an EAN-8 such as 96385074, its own
// code 0012345) is the product's own: a file naming it finds that product and
// leaves its barcode as it is, with or without the export's id. A short code
// the business does not have is still padded to 12 digits.
TEST_F(TableImportTest, AShortBarcodeTheBusinessHasStandsAsWritten)
{
    db_->connection().exec("INSERT INTO products (id, name, barcode, price, cost) VALUES "
                           "('e8', 'Gum', '96385074', 1, 1), ('own', 'Tea', '0012345', 2, 1)");
    const QList<QStringList> exported = exportedRows(0);
    const ImportReport again = run(ImportKind::products, exported);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.updated, 0) << (again.changed.isEmpty() ? "" : again.changed[0].describe().join(", ").toStdString());
    EXPECT_EQ(again.unchanged, 2);

    const ImportReport listed = run(ImportKind::products, {{"name", "barcode", "price"},
                                                           {"Gum", "96385074", "1.5"},
                                                           {"Tea", "0012345", "2"},
                                                           {"Salt", "4711", "1"}});
    EXPECT_EQ(listed.imported, 1);
    EXPECT_EQ(listed.updated, 1);
    EXPECT_EQ(listed.unchanged, 1);
    EXPECT_EQ(value("SELECT group_concat(id || '|' || barcode || '|' || price, ';') FROM "
                    "(SELECT * FROM products WHERE id IN ('e8', 'own') ORDER BY id)"),
              "e8|96385074|1.5;own|0012345|2.0");
    EXPECT_EQ(value("SELECT barcode FROM products WHERE name = 'Salt'"), "000000004711");
}

// A price of a few pounds in dollars, or a cost per gram, is a tiny real: the
// CSV export writes it in exponent form below 1e-6 and a workbook stores it so
// below 1e-4. Both import back as the same amount, in both formats, beside
// texts that need quoting, a leading apostrophe and Arabic.
TEST_F(TableImportTest, TinyAndHugeAmountsImportBackFromBothFormats)
{
    db_->connection().exec("INSERT INTO products (id, name, barcode, price, cost, category_name) VALUES "
                           "('t1', 'Nail', 'N-1', 0.00005, 1.5e-7, 'شاي, \"أخضر\"' || char(13, 10) || 'سطر'), "
                           "('t2', 'Land', 'L-1', 2.5e21, 0.000011173184357541899, '''=x')");
    const std::string read = "SELECT group_concat(printf('%.17g|%.17g|', price, cost) || category_name, ';') FROM ";
    const QString expected = value(read + "(SELECT * FROM products ORDER BY id)");
    for (const FileFormat format : {FileFormat::csv, FileFormat::excel}) {
        SCOPED_TRACE(format == FileFormat::csv ? "csv" : "excel");
        db_ = AppDatabase::open(dir_.filePath("business.db"));
        const QString folder = UnifiedImportExportService::makeRunFolder(dir_.path(), "export_");
        const ExportRun exported = UnifiedImportExportService::exportAllTables(*db_, folder, format);
        ImportFileRequest request;
        request.path = exported.paths.value(0);
        request.format = format;
        request.headers = TableImportJob::readHeaders(request.path, format);
        request.mapping = ColumnMapping::preselect(request.headers, ColumnMapping::fields(ImportKind::products));
        db_ = AppDatabase::open(dir_.filePath(format == FileFormat::csv ? "csv.db" : "excel.db"));
        const ImportReport report = TableImportJob::run(*db_, request);
        EXPECT_EQ(report.imported, 2);
        EXPECT_TRUE(report.refused.isEmpty());
        EXPECT_EQ(value(read + "(SELECT * FROM products ORDER BY barcode DESC)"), expected);
    }
}

// The export as a spreadsheet program meets it: numbers are number cells. A
// price changed by a third-party library (openpyxl) imports back onto the
// same product, marked for the sync, and the other rows stay as they are.
TEST_F(TableImportTest, APriceChangedInAThirdPartySpreadsheetImportsBack)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    auto& c = db_->connection();
    c.exec("INSERT INTO products (id, name, barcode, price, cost, stock_qty, display_stock_qty, is_pushed) VALUES "
           "('p1', 'Tea', '0012345678905', 2.5, 1, 4, 4, 1), ('p2', 'Soap', 'S-1', 3, 2, 0, 0, 1), "
           "('p3', 'Rice', NULL, 1.25, 1, 9, 9, 1)");
    const QString folder = UnifiedImportExportService::makeRunFolder(dir_.path(), "export_");
    const ExportRun exported = UnifiedImportExportService::exportAllTables(*db_, folder, FileFormat::excel);
    const QString workbook = exported.paths[0];
    ASSERT_TRUE(workbook.endsWith(QStringLiteral("products.xlsx"))) << workbook.toStdString();
    const QString script = QStringLiteral(R"py(
import sys, openpyxl
path = sys.argv[1]
book = openpyxl.load_workbook(path)
sheet = book.active
header = [c.value for c in sheet[1]]
price = header.index('price') + 1
barcode = header.index('barcode') + 1
kinds = set()
for row in range(2, sheet.max_row + 1):
    cell = sheet.cell(row=row, column=price)
    kinds.add(cell.data_type)
    if sheet.cell(row=row, column=barcode).value == '0012345678905':
        cell.value = 2.75
print('price cells:', ','.join(sorted(kinds)), 'barcode cell:', sheet.cell(row=2, column=barcode).data_type)
book.save(path)
)py");
    QProcess edit;
    edit.start(python, {QStringLiteral("-c"), script, workbook});
    ASSERT_TRUE(edit.waitForFinished(120000));
    const QString said = QString::fromUtf8(edit.readAllStandardOutput()).trimmed();
    ASSERT_EQ(edit.exitCode(), 0) << edit.readAllStandardError().toStdString();
    EXPECT_EQ(said, QStringLiteral("price cells: n barcode cell: s")) << "numbers as numbers, barcodes as text";

    ImportFileRequest request;
    request.path = workbook;
    request.format = FileFormat::excel;
    request.headers = TableImportJob::readHeaders(workbook, FileFormat::excel);
    request.mapping = ColumnMapping::preselect(request.headers, ColumnMapping::fields(ImportKind::products));
    EXPECT_EQ(request.mapping.value(QStringLiteral("id")), QStringLiteral("id"));
    const ImportReport report = TableImportJob::run(*db_, request);
    EXPECT_EQ(report.imported, 0);
    EXPECT_EQ(report.updated, 1);
    EXPECT_EQ(report.unchanged, 2);
    ASSERT_EQ(report.changed.size(), 1);
    EXPECT_EQ(report.changed[0].describe(), QStringList{QStringLiteral("Price: 2.5 → 2.75")});
    EXPECT_EQ(value("SELECT group_concat(id || '|' || price || '|' || is_pushed, ';') FROM (SELECT * FROM products ORDER BY id)"),
              "p1|2.75|0;p2|3.0|1;p3|1.25|1");
}

}  // namespace
}  // namespace orvo
