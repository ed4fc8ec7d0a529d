/*
 * Exports stock per warehouse, plus a totals table over all products, as one workbook or as a set
 * of CSV files. readStock() first gathers the warehouses and stock rows into a StockData, with
 * most cells already formatted as UTF-8. The two block writers then only look up, add and copy
 * views of those cells into a TableSink. write() chooses the layout and the names, and puts the
 * totals last in both formats.
 */
#include "app/features/table_export/services/stock_export.h"

#include "app/data/queries/stock_queries.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"
#include "app/features/table_export/spreadsheet/cell_text.h"
#include "app/features/table_export/spreadsheet/export_names.h"

#include <QHash>

#include <algorithm>
#include <charconv>

#include <vector>

namespace orvo {

namespace {

// One product's stock in one warehouse. The figures are kept as numbers for the totals and again
// as finished cells, so a warehouse block needs no formatting of its own.
struct StockRow {
    QByteArray warehouseId;
    qint64 stock = 0;
    qint64 display = 0;
    std::array<QByteArray, 6> cells;  // the six stock cells of a warehouse block, UTF-8
};

struct Warehouse {
    QByteArray id;
    QString name;
};

struct StockData {
    // A reference to the caller's list, which must outlive this struct; the cell views handed to
    // the sink point into it.
    const std::vector<StockProduct>& products;
    std::vector<Warehouse> warehouses;
    QHash<QByteArray, std::vector<StockRow>> rowsByProduct;  // each in insertion order
};

// A NULL level becomes an empty cell, which keeps "not set" apart from a level of 0.
QByteArray optionalInt(sql::Statement& st, int i)
{
    return st.isNull(i) ? QByteArray() : QByteArray::number(st.columnInt64(i));
}

QByteArray dateCell(qint64 seconds)
{
    const QDateTime value = QDateTime::fromSecsSinceEpoch(seconds);
    char buffer[CellText::kDateTimeBytes];
    const int n = CellText::writeDateTime(value, buffer);
    // A negative length means the fast writer gave no text for this time; the slower string
    // version is used instead.
    return n >= 0 ? QByteArray(buffer, n) : CellText::dateTime(value).toUtf8();
}

StockData readStock(sql::Connection& connection, const std::vector<StockProduct>& products)
{
    StockData data{products, {}, {}};
    // Only active warehouses that are not deleted get a block. The stock query below has no such
    // filter, so stock held in other warehouses still reaches the totals.
    auto warehouses = connection.prepare("SELECT id, name FROM warehouses WHERE is_active = 1 AND deleted_at IS NULL");
    while (warehouses->step())
        data.warehouses.push_back({warehouses->columnUtf8(0).toByteArray(), warehouses->columnText(1)});
    auto stock = connection.prepare(
        "SELECT product_id, warehouse_id, stock_quantity, display_stock_quantity, min_stock_level, max_stock_level,"
        " reorder_point, updated_at FROM warehouse_stock WHERE deleted_at IS NULL");
    while (stock->step()) {
        // One stock figure: the quantity on hand, in both stock columns.
        StockRow row{stock->columnUtf8(1).toByteArray(), stock->columnInt64(3), stock->columnInt64(3), {}};
        row.cells = {QByteArray::number(row.display), QByteArray::number(row.display), optionalInt(*stock, 4),
                     optionalInt(*stock, 5), optionalInt(*stock, 6),
                     stock->isNull(7) ? QByteArray() : dateCell(stock->columnInt64(7))};
        // A second row for one product and warehouse takes the first one's place.
        std::vector<StockRow>& rows = data.rowsByProduct[stock->columnUtf8(0).toByteArray()];
        auto same = std::find_if(rows.begin(), rows.end(), [&](const StockRow& r) { return r.warehouseId == row.warehouseId; });
        if (same != rows.end()) *same = std::move(row);
        else rows.push_back(std::move(row));
    }
    // Pairs without a row count what the program shows for them (docs/stock.md).
    const auto counted = StockQueries(connection).figuresWithoutRows();
    for (auto it = counted.begin(); it != counted.end(); ++it) {
        // Appended without a search for an existing row, so this relies on the query giving only
        // pairs that have none. A pair present twice would be added twice in the totals.
        std::vector<StockRow>& rows = data.rowsByProduct[it.key().toUtf8()];
        for (const auto& f : it.value()) {
            StockRow row{f.warehouseId.toUtf8(), f.displayStockQuantity, f.displayStockQuantity, {}};
            // A counted figure has no stored row behind it, so its three levels and its time stay
            // empty.
            row.cells = {QByteArray::number(row.display), QByteArray::number(row.display), {}, {}, {}, {}};
            rows.push_back(std::move(row));
        }
    }
    return data;
}

// The first five columns come from the product's cells and the other six from StockRow::cells, in
// that order. A column moved here must move there and in the flags below as well.
const QStringList kWarehouseHeader{"Product ID",   "Product Name",  "Barcode",         "QR Code",
                                   "Category",     "Stock Quantity", "Display Stock Quantity",
                                   "Min Stock Level", "Max Stock Level", "Reorder Point", "Updated At"};
// writeTotalsBlock() fills the last three columns by index, 5 to 7, so this order is fixed by that
// code.
const QStringList kTotalsHeader{"Product ID", "Product Name", "Barcode", "QR Code", "Category",
                                "Total Stock Quantity", "Total Display Stock Quantity", "Warehouses"};
// Product id, name, barcode, QR code, category and the warehouse names are
// stored texts; quantities and levels are numbers (the time stays a string).
const std::vector<bool> kWarehouseTexts{true, true, true, true, true, false, false, false, false, false, false};
const std::vector<bool> kTotalsTexts{true, true, true, true, true, false, false, true};

void writeWarehouseBlock(TableSink& sink, const StockData& data, const Warehouse& warehouse)
{
    sink.addRow(kWarehouseHeader);
    // Stands in for a product with no row in this warehouse: quantities of 0, levels and time
    // empty. It is static, so views of it stay valid.
    static const std::array<QByteArray, 6> none{"0", "0", {}, {}, {}, {}};
    std::array<QByteArrayView, 11> cells;
    for (const StockProduct& product : data.products) {
        const auto rows = data.rowsByProduct.constFind(product.cells[0]);
        const StockRow* row = nullptr;
        if (rows != data.rowsByProduct.cend()) {
            // Ids are compared, not names, so two warehouses with the same name keep their own
            // figures.
            for (const StockRow& r : *rows)
                if (r.warehouseId == warehouse.id) row = &r;
        }
        std::copy(product.cells.begin(), product.cells.end(), cells.begin());
        // Both choices are existing arrays, so this binds a reference and copies nothing. A
        // temporary here would leave the views in cells dangling once it was gone.
        const auto& stock = row ? row->cells : none;
        std::copy(stock.begin(), stock.end(), cells.begin() + 5);
        sink.addUtf8Row(cells);
    }
}

void writeTotalsBlock(TableSink& sink, const StockData& data)
{
    // Holds names of exported warehouses only, so a failed lookup below means the warehouse is
    // inactive or deleted.
    QHash<QByteArray, QByteArray> activeNames;
    for (const Warehouse& w : data.warehouses) activeNames.insert(w.id, w.name.toUtf8());
    sink.addRow(kTotalsHeader);
    static const std::vector<StockRow> noRows;
    std::array<QByteArrayView, 8> cells;
    QByteArray names;
    // The longest 64-bit number takes 20 characters with its sign, so to_chars always has room in
    // 24.
    char stockText[24];
    char displayText[24];
    for (const StockProduct& product : data.products) {
        qint64 stock = 0;
        qint64 display = 0;
        // Empties the text but keeps its memory for the next product.
        names.resize(0);
        const auto rows = data.rowsByProduct.constFind(product.cells[0]);
        for (const StockRow& row : rows != data.rowsByProduct.cend() ? *rows : noRows) {
            stock += row.stock;
            display += row.display;
            // A warehouse is named only if it is active and has stock above 0, while every row
            // counts in the sums. With 4 in active A, 3 in inactive B and 0 in active C, the total
            // is 7 and the names cell reads "A".
            const auto name = row.display > 0 ? activeNames.constFind(row.warehouseId) : activeNames.cend();
            if (name == activeNames.cend()) continue;
            if (!names.isEmpty()) names += ", ";
            names += *name;
        }
        std::copy(product.cells.begin(), product.cells.end(), cells.begin());
        // The view ends where to_chars stopped; the buffer has no terminating zero.
        cells[5] = QByteArrayView(stockText, std::to_chars(stockText, stockText + sizeof stockText, stock).ptr);
        cells[6] = QByteArrayView(displayText, std::to_chars(displayText, displayText + sizeof displayText, display).ptr);
        cells[7] = names;
        // The cells point into buffers that the next product overwrites, so the row must be handed
        // over before the loop goes on.
        sink.addUtf8Row(cells);
    }
}

}  // namespace

StockExportResult StockExport::write(sql::Connection& connection, const QString& runFolder, FileFormat format,
                                     const QStringList& reservedFiles, const std::vector<StockProduct>& products)
{
    // Everything is read before the first file is opened, so the warehouse blocks and the totals
    // rest on the same figures.
    const StockData data = readStock(connection, products);
    const QString totalsSheet = QStringLiteral("Total Products");
    if (format == FileFormat::excel) {
        const QString path = runFolder + QStringLiteral("/products_stock.xlsx");
        // The totals name is reserved before the warehouses take theirs, since a warehouse may
        // itself be called "Total Products". "History" is reserved because Excel does not accept
        // it as a sheet name.
        ExportNames sheets(ExportNames::Kind::sheet, {totalsSheet, QStringLiteral("History")});
        TableSink sink(path, format, {});
        for (const Warehouse& warehouse : data.warehouses) {
            sink.startSheet(sheets.take(warehouse.name), kWarehouseTexts);
            writeWarehouseBlock(sink, data, warehouse);
        }
        sink.startSheet(totalsSheet, kTotalsTexts);
        writeTotalsBlock(sink, data);
        sink.finish();
        return {path, sink.oversizedCells()};
    }
    const QString totalsFile = QStringLiteral("Total_Products.csv");
    // The warehouse files share the run folder with the caller's other files, so those names are
    // reserved along with the totals file's.
    ExportNames files(ExportNames::Kind::csvFile, reservedFiles + QStringList{totalsFile});
    for (const Warehouse& warehouse : data.warehouses) {
        TableSink sink(runFolder + QLatin1Char('/') + files.take(warehouse.name), format, kWarehouseTexts);
        writeWarehouseBlock(sink, data, warehouse);
        sink.finish();
    }
    const QString path = runFolder + QLatin1Char('/') + totalsFile;
    TableSink totals(path, format, kTotalsTexts);
    writeTotalsBlock(totals, data);
    totals.finish();
    // The result names only the totals file, though each warehouse has its own beside it; the
    // count of oversized cells is reported for workbooks and is 0 here.
    return {path, 0};
}

}  // namespace orvo
