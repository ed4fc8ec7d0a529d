// Every table of a real business file, as the user would open the files.
#include "app/data/app_database.h"
#include "app/features/table_export/services/stock_field_catalogue.h"
#include "app/features/table_export/services/unified_import_export_service.h"
#include "tests/features/table_export/xlsx_read_back.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace orvo {
namespace {

// Seeds a small business database in a temporary folder, runs the exports on it and reads the
// written CSV files and workbooks back from disk. SetUp fills the tables before each test with
// ordinary, deleted, inactive, unstocked and awkwardly named rows, and some tests adjust them with
// an UPDATE before exporting. The run helper writes the whole export into a folder made below
// dir_, while the tests of chosen columns call the service directly. Expected figures are worked
// out from the seeded rows, so a change in SetUp reaches several tests.
class TableExportServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_ = AppDatabase::open(dir_.filePath("business.db"));
        auto& c = db_->connection();
        // The CSV must guard the formula-like name with an apostrophe but leave the negative cost
        // a plain -5.0. The stock_qty of 4 matches no warehouse figure, so an export that took it
        // would show.
        c.exec("INSERT INTO products (id, name, price, cost, stock_qty, updated_at) "
               "VALUES ('p1', '=SUM(A1)', 12, -5, 4, 1714571112)");
        c.exec("INSERT INTO products (id, name, price, cost, image, deleted_at) "
               "VALUES ('gone', 'Gone', 1, 1, x'4d616e', 1)");
        // Covers the other formats: a comma that forces quoting, a barcode made of digits, a cost
        // that prints as 1e+21, and the bytes 4d 61 6e, which are TWFu in Base64. It has no
        // warehouse_stock row, which several tests depend on.
        c.exec("INSERT INTO products (id, name, barcode, price, cost, image, vendor_ids) "
               "VALUES ('p2', 'Tea, green', '123', 12.5, 1e21, x'4d616e', '[\"v1\"]')");
        c.exec("INSERT INTO contacts (id, name, type, deleted_at) VALUES ('c1', 'Old friend', 'individual', 5)");
        c.exec("INSERT INTO tasks (title, description, task_date_time, color) VALUES ('Call', 'd', 1, 7)");
        c.exec("INSERT INTO tasks (title, description, task_date_time, color, deleted_at) "
               "VALUES ('Deleted', 'd', 1, 7, 2)");
        c.exec("INSERT INTO order_events (title, event_date_time, total, items) VALUES ('Cake', 1, 1.5, '[]')");
        // The colon and the space each become an underscore in the CSV name, Main_Store__East.csv,
        // while the sheet name replaces only the colon: Main Store_ East.
        c.exec("INSERT INTO warehouses (id, name, code) VALUES ('w1', 'Main Store: East', 'E')");
        c.exec("INSERT INTO warehouses (id, name, code) VALUES ('w2', 'Sheet1', 'S')");
        c.exec("INSERT INTO warehouses (id, name, code, is_active) VALUES ('w3', 'Closed', 'C', 0)");
        // The two quantities differ, so the tests can tell which one a column takes. With s2 and
        // s3, p1 adds up to 3 + 2 + 0 = 5 in stock_quantity and 5 + 2 + 0 = 7 in
        // display_stock_quantity.
        c.exec("INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity,"
               " min_stock_level) VALUES ('s1', 'w1', 'p1', 3, 5, 1)");
        c.exec("INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity)"
               " VALUES ('s2', 'w3', 'p1', 2, 2)");
        c.exec("INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity)"
               " VALUES ('s3', 'w2', 'p1', 0, 0)");
    }

    ExportRun run(FileFormat format)
    {
        const QString folder = UnifiedImportExportService::makeRunFolder(dir_.path(), "export_");
        return UnifiedImportExportService::exportAllTables(*db_, folder, format);
    }

    // Splits at CRLF without parsing quotes, so it suits only data with no line break inside a
    // field. The files end without a final CRLF, so the count is exact: a header and two rows give
    // three entries.
    static QStringList csvLines(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(file.readAll()).split("\r\n");
    }

    // Declared before db_ and so destroyed after it: the database closes before its folder is
    // removed.
    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> db_;
};

TEST_F(TableExportServiceTest, CsvFilesHoldEveryTableAsStored)
{
    const ExportRun result = run(FileFormat::csv);
    QStringList names;
    for (const QString& path : result.paths) names << QFileInfo(path).fileName();
    // The order counts too: nine table files, then the totals, which other checks reach through
    // paths.last(). The files of single warehouses lie in the same folder but are not listed.
    EXPECT_EQ(names, QStringList({"products.csv", "contacts.csv", "invoices.csv", "invoice_lines.csv",
                                  "order_events.csv", "tasks.csv", "settings.csv", "sync_states.csv",
                                  "product_custom_fields.csv", "Total_Products.csv"}));

    const QStringList products = csvLines(result.directory + "/products.csv");
    ASSERT_EQ(products.size(), 3);
    EXPECT_EQ(products[0], "id,barcode,qrCode,name,price,cost,stockqty,image_base64,category,isActive,customFields,"
                           "vendor_ids,updatedAt,deletedAt,isPushed");
    // One stock figure per product: the stock on hand over all warehouses, not the product's own 4.
    EXPECT_EQ(products[1], "p1,,,'=SUM(A1),12.0,-5.0,7,,,true,,[],"
                               + QDateTime::fromSecsSinceEpoch(1714571112).toString("yyyy-MM-ddTHH:mm:ss.zzz")
                               + ",,false");
    EXPECT_TRUE(products[2].startsWith("p2,123,,\"Tea, green\",12.5,1e+21,0,TWFu,,true,,\"[\"\"v1\"\"]\","));

    // Only live contacts, as only live products: the file says nothing of a
    // deletion, so an import would bring a deleted contact back as a live one.
    EXPECT_EQ(csvLines(result.directory + "/contacts.csv").size(), 1);
    const QStringList tasks = csvLines(result.directory + "/tasks.csv");
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_TRUE(tasks[1].startsWith("1,1,Call,d,"));
    EXPECT_TRUE(csvLines(result.directory + "/order_events.csv").value(1).startsWith("1,1,Cake,"));
    EXPECT_EQ(csvLines(result.directory + "/invoices.csv"),
              QStringList({"id,date,customerId,subtotal,tax,total,orderType,paymentStatus,paymentMethod"}));

    const QStringList east = csvLines(result.directory + "/Main_Store__East.csv");
    ASSERT_EQ(east.size(), 3);
    EXPECT_TRUE(east[1].startsWith("p1,'=SUM(A1),,,,5,5,1,,,")) << "the quantity on hand in both stock columns";
    // With no stock row the two quantities read 0, while the levels and the update time stay
    // empty, so an unset level is not mistaken for a level of zero.
    EXPECT_EQ(east[2], "p2,\"Tea, green\",123,,,0,0,,,,");
    EXPECT_TRUE(QFile::exists(result.directory + "/Sheet1.csv"));
    // An inactive warehouse gets no file of its own, yet its 2 pieces are in the totals below: 5 +
    // 2 + 0 = 7.
    EXPECT_FALSE(QFile::exists(result.directory + "/Closed.csv"));
    // Totals count every live row, also the closed warehouse's; names only active ones above zero.
    EXPECT_EQ(csvLines(result.paths.last()),
              QStringList({"Product ID,Product Name,Barcode,QR Code,Category,Total Stock Quantity,"
                           "Total Display Stock Quantity,Warehouses",
                           "p1,'=SUM(A1),,,,7,7,Main Store: East", "p2,\"Tea, green\",123,,,0,0,"}));
    // A finished export leaves no partly written file behind. QDir::Hidden is needed because
    // entryList otherwise skips hidden names, such as those that begin with a dot.
    EXPECT_TRUE(QDir(result.directory).entryList({"*.part", ".*.csv*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Amounts and counts are number cells, so a spreadsheet sums and sorts them;
// texts (a barcode, a formula-like name) stay strings.
TEST_F(TableExportServiceTest, WorkbooksWriteNumbersAsNumbersAndTextsAsStrings)
{
    const ExportRun result = run(FileFormat::excel);
    ASSERT_EQ(result.paths.size(), 10);
    EXPECT_EQ(QFileInfo(result.paths.last()).fileName(), "products_stock.xlsx");
    const QList<test::ReadSheet> products = test::readXlsx(result.directory + "/products.xlsx");
    ASSERT_EQ(products.size(), 1);
    EXPECT_EQ(products[0].name, "Products");
    EXPECT_TRUE(products[0].noFormulas);
    EXPECT_EQ(products[0].rows.value(1).value(3), "=SUM(A1)");  // text, never a formula, unchanged
    EXPECT_EQ(products[0].kinds.value(1).value(3), "inlineStr");
    EXPECT_EQ(products[0].rows.value(1).value(5), "-5.0");
    const QStringList header = products[0].rows.value(0);
    // Columns are found by heading. A missing heading gives index -1, for which value() returns an
    // empty string, so the check fails instead of crashing.
    for (const char* number : {"price", "cost", "stockqty"})
        EXPECT_EQ(products[0].kinds.value(1).value(header.indexOf(QLatin1String(number))), "n") << number;
    for (const char* text : {"id", "isActive"})
        EXPECT_EQ(products[0].kinds.value(1).value(header.indexOf(QLatin1String(text))), "inlineStr") << text;

    const QList<test::ReadSheet> stock = test::readXlsx(result.paths.last());
    QStringList sheets;
    for (const auto& s : stock) {
        sheets << s.name;
        EXPECT_TRUE(s.noFormulas);
        EXPECT_FALSE(s.onlyStrings) << "quantities are number cells on " << s.name.toStdString();
    }
    // A warehouse named like a default sheet keeps its sheet and its data.
    EXPECT_EQ(sheets, QStringList({"Main Store_ East", "Sheet1", "Total Products"}));
    // The header, p1 and p2. The quantity of p1 here is the 0 stored in row s3, and p2 is listed
    // without having a row.
    ASSERT_EQ(stock[1].rows.size(), 3);
    EXPECT_EQ(stock[1].rows[1].mid(0, 6), QStringList({"p1", "=SUM(A1)", "", "", "", "0"}));
}

TEST_F(TableExportServiceTest, NoActiveWarehouseLeavesOnlyTheTotals)
{
    // The stock rows stay in place; only the choice of warehouses changes, so the totals still
    // have data to show.
    db_->connection().exec("UPDATE warehouses SET is_active = 0");
    const ExportRun book = run(FileFormat::excel);
    const QList<test::ReadSheet> stock = test::readXlsx(book.paths.last());
    ASSERT_EQ(stock.size(), 1);
    EXPECT_EQ(stock[0].name, "Total Products");
    const ExportRun csv = run(FileFormat::csv);
    EXPECT_EQ(QDir(csv.directory).entryList({"*.csv"}).size(), 10);
}

TEST_F(TableExportServiceTest, UnwritableRunFolderFailsInsteadOfReportingFiles)
{
    // A run folder that is a file: nothing can be written inside it.
    const QString folder = dir_.filePath("not_a_folder");
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (FileFormat format : {FileFormat::csv, FileFormat::excel})
        EXPECT_THROW((void)UnifiedImportExportService::exportAllTables(*db_, folder, format), std::exception);
}

TEST_F(TableExportServiceTest, StockWithChosenColumnsFollowsTheCatalogueOrder)
{
    db_->connection().exec("UPDATE products SET stock_manually_adjusted = 1 WHERE id = 'p1'");
    // A set has no order, so the columns must take theirs from the catalogue: id, name, price,
    // stockManuallyAdjusted, minStockLevel. The unknown key bogus is dropped without an error.
    const QSet<QString> keys{"price", "name", "bogus", "minStockLevel", "id", "stockManuallyAdjusted"};
    const ExportRun csv = UnifiedImportExportService::exportProductsStockWithFields(*db_, dir_.path(), FileFormat::csv, keys);
    ASSERT_EQ(csv.paths.size(), 1);
    EXPECT_EQ(QFileInfo(csv.paths[0]).fileName(), "Total_Products.csv");
    EXPECT_TRUE(QFileInfo(csv.directory).fileName().startsWith("products_stock_"));
    // CSV keeps a product with no stock row; the flag is the product's own.
    EXPECT_EQ(csvLines(csv.directory + "/Main_Store__East.csv"),
              QStringList({"Product ID,Product Name,Price,Stock Manually Adjusted,Min Stock Level",
                           "p1,'=SUM(A1),12.0,true,1", "p2,\"Tea, green\",12.5,false,"}));
    // The level belongs to a warehouse's stock row, so the totals leave it empty although s1 holds
    // 1.
    EXPECT_EQ(csvLines(csv.paths[0]).value(1), "p1,'=SUM(A1),12.0,true,");

    // A workbook leaves out products without a stock row unless the stock quantity is asked for.
    const ExportRun without = UnifiedImportExportService::exportProductsStockWithFields(*db_, dir_.path(),
                                                                                         FileFormat::excel, keys);
    EXPECT_EQ(QFileInfo(without.paths[0]).fileName(), "products_stock.xlsx");
    EXPECT_EQ(test::readXlsx(without.paths[0]).value(0).rows.size(), 2);
    const ExportRun with = UnifiedImportExportService::exportProductsStockWithFields(
        *db_, dir_.path(), FileFormat::excel, {"id", "name", "stockQuantity", "displayStockQuantity", "reorderPoint"});
    const QList<test::ReadSheet> sheets = test::readXlsx(with.paths[0]);
    ASSERT_EQ(sheets.size(), 3);
    // p2 is back with zeros because stockQuantity was chosen. Five columns were asked for but four
    // values are expected, as the empty Reorder Point at the end is not read back.
    EXPECT_EQ(sheets[0].rows.value(2), QStringList({"p2", "Tea, green", "0", "0"}));
    EXPECT_EQ(sheets[2].rows.value(0),
              QStringList({"Product ID", "Product Name", "Stock Quantity", "Display Stock Quantity", "Reorder Point"}));
    // Here the two quantities are summed apart, 3 + 2 + 0 = 5 and 5 + 2 + 0 = 7. The whole export
    // instead shows the displayed 7 in both total columns.
    EXPECT_EQ(sheets[2].rows.value(1), QStringList({"p1", "=SUM(A1)", "5", "7"}));
}

// The stock workbooks as a third-party library (openpyxl) reads them back:
// on every warehouse sheet and the totals, quantities and levels are number
// cells and ids, names and barcodes strings, in both the whole export and
// one with chosen columns.
TEST_F(TableExportServiceTest, StockWorkbooksReadBackWithNumberCellsForQuantities)
{
    db_->connection().exec("UPDATE warehouse_stock SET max_stock_level = 40, reorder_point = 2 WHERE id = 's1'");
    // Prints one line per sheet: the title, then each heading with the openpyxl types found below
    // it, n for numbers and s for strings. Empty cells are skipped, so a column without values is
    // missing from the line, and a mixed column would print as ns.
    const QString script = QStringLiteral(R"py(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    header = [c.value for c in sheet[1]]
    kinds = {}
    for row in sheet.iter_rows(min_row=2):
        for name, cell in zip(header, row):
            if cell.value is not None:
                kinds.setdefault(name, set()).add(cell.data_type)
    print(sheet.title + '|' + ';'.join(n + '=' + ''.join(sorted(kinds[n])) for n in header if n in kinds))
)py");
    // Runs the script with the workbook as its first argument, which needs /usr/bin/python3 with
    // openpyxl installed. The final newline is trimmed, as the split would otherwise add an empty
    // last line.
    const auto readBack = [&](const QString& workbook) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, workbook});
        EXPECT_TRUE(python.waitForFinished(120000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    };
    const struct {
        const char* what;
        // A function, so that each export runs inside the loop, under the trace of its own case.
        std::function<QString()> write;
        QStringList expected;
    } cases[] = {
        {"every column",
         [&] { return run(FileFormat::excel).paths.last(); },
         {"Main Store_ East|Product ID=s;Product Name=s;Barcode=s;Stock Quantity=n;Display Stock Quantity=n;"
          "Min Stock Level=n;Max Stock Level=n;Reorder Point=n;Updated At=s",
          "Sheet1|Product ID=s;Product Name=s;Barcode=s;Stock Quantity=n;Display Stock Quantity=n;Updated At=s",
          "Total Products|Product ID=s;Product Name=s;Barcode=s;Total Stock Quantity=n;"
          "Total Display Stock Quantity=n;Warehouses=s"}},
        {"chosen columns",
         [&] {
             // Row s3 holds no levels and the totals carry none, so Reorder Point has values only
             // on the first sheet.
             return UnifiedImportExportService::exportProductsStockWithFields(
                        *db_, dir_.path(), FileFormat::excel,
                        {"id", "barcode", "price", "stockQuantity", "displayStockQuantity", "reorderPoint"})
                 .paths[0];
         },
         {"Main Store_ East|Product ID=s;Barcode=s;Price=n;Stock Quantity=n;Display Stock Quantity=n;Reorder Point=n",
          "Sheet1|Product ID=s;Barcode=s;Price=n;Stock Quantity=n;Display Stock Quantity=n",
          "Total Products|Product ID=s;Barcode=s;Price=n;Stock Quantity=n;Display Stock Quantity=n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readBack(c.write()).join(QLatin1Char('\n')).toStdString(), c.expected.join(QLatin1Char('\n')).toStdString());
    }
}

TEST(StockFieldCatalogueTest, GroupsOfferEveryKeyOnce)
{
    QStringList offered;
    for (const FieldGroup& g : StockFieldCatalogue::groups())
        for (const FieldInfo& f : g.fields) offered << f.key;
    EXPECT_EQ(offered.size(), 25);
    // Sorted lists are compared, not sets: a key offered by two groups would make them differ,
    // while the order of the groups does not matter.
    QStringList sorted = offered;
    QStringList all = StockFieldCatalogue::keys();
    sorted.sort();
    all.sort();
    EXPECT_EQ(sorted, all);
    EXPECT_EQ(StockFieldCatalogue::label("image"), "Image (Base64)");
}

}  // namespace
}  // namespace orvo
