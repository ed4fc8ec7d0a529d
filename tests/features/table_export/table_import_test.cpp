// Rows of contacts and products files into a real business file: duplicates,
// restores, refused rows, and files that write nothing at all.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"
#include "app/features/table_export/services/table_import.h"
#include "app/features/table_export/services/unified_import_export_service.h"
#include "app/features/table_export/spreadsheet/csv_reader.h"

#include <QFile>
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
        return TableImport::importRows(db_->connection(), kind, headers,
                                       ColumnMapping::preselect(headers, ColumnMapping::fields(kind)),
                                       [&](QStringList& row) {
                                           if (at >= rows.size()) return false;
                                           row = rows[at++];
                                           return true;
                                       },
                                       currency);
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

TEST_F(TableImportTest, ProductsSkipDuplicatesRestoreDeletedAndReportRefusedRows)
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
        {"Tea again", "000000012345", "1", "1", "", "", ""},
        {"Live", "LIVE1", "1", "1", "", "", ""},
        {"Back", "DEL1", "-5", "2", "3", "", ""},
        {"Bad", "B2", "12,5", "1", "", "", ""},
        {"   ", "B3", "1", "1", "", "", ""},
        {"Loose", "", "1", "1", "", "", ""},
        {"Twin", "", "1", "1", "", "", ""},
        {"'=SUM(A1)", "0012345678905", "", "", "", "", ""},
    });
    EXPECT_EQ(report.imported, 3);
    EXPECT_EQ(report.duplicates, 3);
    EXPECT_EQ(report.blankNames, 1);
    ASSERT_EQ(report.refused.size(), 2);
    EXPECT_EQ(report.refused[0].row, 5);
    EXPECT_TRUE(report.refused[0].reason.contains("Price \"12,5\" is not an amount"));
    EXPECT_EQ(report.refused[1].row, 8);
    EXPECT_TRUE(report.refused[1].reason.contains("More than one product without barcode"));

    EXPECT_EQ(value("SELECT name || '|' || price || '|' || cost || '|' || stock_qty || '|' || hex(image) || '|' || "
                    "category_name || '|' || vendor_ids || '|' || is_pushed FROM products WHERE barcode = '000000012345'"),
              "Tea|1250.5|12.0|7|4D616E|Drinks|[]|0");
    EXPECT_EQ(value("SELECT id || '|' || name || '|' || price || '|' || stock_qty || '|' || remote_id || '|' || "
                    "custom_fields || '|' || subcategory_name || '|' || type || '|' || ifnull(deleted_at, 'live') || "
                    "'|' || is_pushed FROM products WHERE barcode = 'DEL1'"),
              "old|Back|-5.0|3|42|{\"a\":1}|Sub|service|live|0");
    EXPECT_EQ(value("SELECT name FROM products WHERE barcode = '0012345678905'"), "=SUM(A1)");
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
    });
    EXPECT_EQ(report.imported, 2);
    ASSERT_EQ(report.refused.size(), 1);
    EXPECT_EQ(report.refused[0].row, 2);
    EXPECT_EQ(value("SELECT phone_number || '|' || type FROM contacts WHERE name = 'Maya'"), "03123456|individual");
    EXPECT_EQ(value("SELECT count(*) FROM contacts WHERE name = ''"), "1");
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
    EXPECT_THROW((void)TableImport::importRows(db_->connection(), ImportKind::products, headers, mapping,
                                               brokenAtThird),
                 SpreadsheetReadError);
    given = 0;
    const auto endless = [&](QStringList& row) {
        row = {QStringLiteral("P%1").arg(++given), QString::number(given)};
        return true;
    };
    EXPECT_THROW((void)TableImport::importRows(db_->connection(), ImportKind::products, headers, mapping, endless, {},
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
    const QString folder = UnifiedImportExportService::makeRunFolder(dir_.path(), "export_");
    const ExportRun exported = UnifiedImportExportService::exportAllTables(*db_, folder, FileFormat::csv);
    QFile file(exported.paths[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = CsvReader::readAll(file.readAll());

    db_ = AppDatabase::open(dir_.filePath("empty.db"));
    const ImportReport report = run(ImportKind::products, rows);
    EXPECT_EQ(report.imported, 2);
    EXPECT_EQ(value("SELECT group_concat(name || '|' || barcode || '|' || ifnull(qr_code, '') || '|' || price || '|' || cost || '|' || stock_qty || "
                    "'|' || ifnull(hex(image), '') || '|' || category_name || '|' || display_stock_qty, ';') FROM "
                    "(SELECT * FROM products ORDER BY barcode)").toStdString(),
              "Tea, \"green\"|+9613123456||2.0|1.0|0|||0;=SUM(A1)|0012345678905|03123456|12.5|3.0|7|4D616E|Drinks|7")
        << "the imported stock is the stock on hand";
}

}  // namespace
}  // namespace orvo
