#include "app/features/table_export/services/stock_export.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"
#include "app/features/table_export/spreadsheet/cell_text.h"
#include "app/features/table_export/spreadsheet/export_names.h"

#include <QHash>

#include <vector>

namespace orvo {

namespace {

struct StockProduct {
    QStringList cells;  // id, name, barcode, QR code, category
};

struct StockRow {
    QString warehouseId;
    qint64 stock = 0;
    qint64 display = 0;
    QStringList cells;  // the six stock cells of a warehouse block
};

struct Warehouse {
    QString id;
    QString name;
};

struct StockData {
    std::vector<StockProduct> products;
    std::vector<Warehouse> warehouses;
    QHash<QString, std::vector<StockRow>> rowsByProduct;  // each in insertion order
};

QString optionalText(sql::Statement& st, int i)
{
    return st.isNull(i) ? QString() : st.columnText(i);
}

QString optionalInt(sql::Statement& st, int i)
{
    return st.isNull(i) ? QString() : QString::number(st.columnInt64(i));
}

StockData readStock(sql::Connection& connection)
{
    StockData data;
    auto products = connection.prepare(
        "SELECT id, name, barcode, qr_code, category_name FROM products WHERE deleted_at IS NULL");
    while (products->step())
        data.products.push_back({{products->columnText(0), products->columnText(1), optionalText(*products, 2),
                                  optionalText(*products, 3), optionalText(*products, 4)}});
    auto warehouses = connection.prepare("SELECT id, name FROM warehouses WHERE is_active = 1 AND deleted_at IS NULL");
    while (warehouses->step()) data.warehouses.push_back({warehouses->columnText(0), warehouses->columnText(1)});
    auto stock = connection.prepare(
        "SELECT product_id, warehouse_id, stock_quantity, display_stock_quantity, min_stock_level, max_stock_level,"
        " reorder_point, updated_at FROM warehouse_stock WHERE deleted_at IS NULL");
    while (stock->step()) {
        StockRow row{stock->columnText(1), stock->columnInt64(2), stock->columnInt64(3), {}};
        row.cells = {QString::number(row.stock), QString::number(row.display), optionalInt(*stock, 4),
                     optionalInt(*stock, 5), optionalInt(*stock, 6),
                     stock->isNull(7) ? QString()
                                      : CellText::dateTime(QDateTime::fromSecsSinceEpoch(stock->columnInt64(7)))};
        // A second row for one product and warehouse takes the first one's place.
        std::vector<StockRow>& rows = data.rowsByProduct[stock->columnText(0)];
        auto same = std::find_if(rows.begin(), rows.end(), [&](const StockRow& r) { return r.warehouseId == row.warehouseId; });
        if (same != rows.end()) *same = std::move(row);
        else rows.push_back(std::move(row));
    }
    return data;
}

const QStringList kWarehouseHeader{"Product ID",   "Product Name",  "Barcode",         "QR Code",
                                   "Category",     "Stock Quantity", "Display Stock Quantity",
                                   "Min Stock Level", "Max Stock Level", "Reorder Point", "Updated At"};
const QStringList kTotalsHeader{"Product ID", "Product Name", "Barcode", "QR Code", "Category",
                                "Total Stock Quantity", "Total Display Stock Quantity", "Warehouses"};
// Product name, barcode, QR code, category and the warehouse names are stored texts.
const std::vector<bool> kWarehouseTexts{true, true, true, true, true};
const std::vector<bool> kTotalsTexts{true, true, true, true, true, false, false, true};

void writeWarehouseBlock(TableSink& sink, const StockData& data, const Warehouse& warehouse)
{
    sink.addRow(kWarehouseHeader);
    const QStringList none{"0", "0", QString(), QString(), QString(), QString()};
    for (const StockProduct& product : data.products) {
        const auto rows = data.rowsByProduct.constFind(product.cells[0]);
        const StockRow* row = nullptr;
        if (rows != data.rowsByProduct.cend()) {
            for (const StockRow& r : *rows)
                if (r.warehouseId == warehouse.id) row = &r;
        }
        sink.addRow(product.cells + (row ? row->cells : none));
    }
}

void writeTotalsBlock(TableSink& sink, const StockData& data)
{
    QHash<QString, QString> activeNames;
    for (const Warehouse& w : data.warehouses) activeNames.insert(w.id, w.name);
    sink.addRow(kTotalsHeader);
    for (const StockProduct& product : data.products) {
        qint64 stock = 0;
        qint64 display = 0;
        QStringList names;
        for (const StockRow& row : data.rowsByProduct.value(product.cells[0])) {
            stock += row.stock;
            display += row.display;
            if (row.display > 0 && activeNames.contains(row.warehouseId)) names << activeNames.value(row.warehouseId);
        }
        sink.addRow(product.cells + QStringList{QString::number(stock), QString::number(display), names.join(", ")});
    }
}

}  // namespace

StockExportResult StockExport::write(sql::Connection& connection, const QString& runFolder, FileFormat format,
                                     const QStringList& reservedFiles)
{
    const StockData data = readStock(connection);
    const QString totalsSheet = QStringLiteral("Total Products");
    if (format == FileFormat::excel) {
        const QString path = runFolder + QStringLiteral("/products_stock.xlsx");
        ExportNames sheets(ExportNames::Kind::sheet, {totalsSheet, QStringLiteral("History")});
        TableSink sink(path, format, {});
        for (const Warehouse& warehouse : data.warehouses) {
            sink.startSheet(sheets.take(warehouse.name));
            writeWarehouseBlock(sink, data, warehouse);
        }
        sink.startSheet(totalsSheet);
        writeTotalsBlock(sink, data);
        sink.finish();
        return {path, sink.oversizedCells()};
    }
    const QString totalsFile = QStringLiteral("Total_Products.csv");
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
    return {path, 0};
}

}  // namespace orvo
