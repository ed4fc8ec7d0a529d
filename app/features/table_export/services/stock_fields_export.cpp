/*
 * Loads the products, the active warehouses and the stock figures into memory, then writes the
 * same kind of block, a header and product rows, for each warehouse and once more for the totals.
 * The chosen keys are first turned into one ordered list, which drives the header, the cells and
 * the text flags, so the three stay aligned. The data is read before a sink is opened, so a
 * failing query leaves no new export file behind.
 */
#include "app/features/table_export/services/stock_fields_export.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"
#include "app/data/queries/stock_queries.h"
#include "app/features/table_export/services/stock_field_catalogue.h"
#include "app/features/table_export/spreadsheet/cell_text.h"
#include "app/features/table_export/spreadsheet/export_names.h"

#include <QHash>

#include <vector>

namespace orvo {

namespace {

// Product cells by catalogue key (stock keys excluded), read once.
using ProductCells = QHash<QString, QString>;

// Quantities are numbers because the totals add them up. The three levels are only printed, so
// they are kept as text, where an empty string stands for NULL and differs from a real "0".
struct FieldStockRow {
    QString warehouseId;
    qint64 stock = 0;
    qint64 display = 0;
    QString minLevel, maxLevel, reorder;
};

struct FieldStockData {
    std::vector<ProductCells> products;
    std::vector<std::pair<QString, QString>> warehouses;  // id, name
    QHash<QString, std::vector<FieldStockRow>> rowsByProduct;
};

QString text(sql::Statement& st, int i) { return st.isNull(i) ? QString() : st.columnText(i); }
QString integer(sql::Statement& st, int i) { return st.isNull(i) ? QString() : QString::number(st.columnInt64(i)); }
// NULL counts as false here, unlike in the helpers above, which leave the cell empty.
QString boolean(sql::Statement& st, int i) { return CellText::boolean(!st.isNull(i) && st.columnInt64(i) != 0); }
QString dateTime(sql::Statement& st, int i)
{
    return st.isNull(i) ? QString() : CellText::dateTime(QDateTime::fromSecsSinceEpoch(st.columnInt64(i)));
}
// A NULL list is written as an empty JSON array, so the cell reads the same as that of a product
// whose list is stored empty.
QString list(sql::Statement& st, int i) { return st.isNull(i) ? QStringLiteral("[]") : st.columnText(i); }

FieldStockData readData(sql::Connection& connection, bool withImage)
{
    FieldStockData data;
    // Pictures are read only when asked for: they are most of the file's size.
    auto p = connection.prepare(QStringLiteral(
        "SELECT id, remote_id, name, barcode, qr_code, category_name, subcategory_name, price, cost,"
        " stock_manually_adjusted, type, is_active, is_recurring, is_pushed, vendor_ids, vendor_id_types,"
        " updated_at, deleted_at, custom_fields, %1 FROM products WHERE deleted_at IS NULL")
                                    .arg(withImage ? QStringLiteral("image") : QStringLiteral("NULL")));
    while (p->step()) {
        auto& st = *p;
        // The numbers are positions in the SELECT list, so a column added in the middle shifts all
        // that follow. Position 19 exists even without pictures, because NULL is selected in its
        // place. "deletedAt" comes out blank for each product, since the query takes only rows
        // where it is NULL.
        data.products.push_back({{"id", st.columnText(0)}, {"remoteId", integer(st, 1)}, {"name", st.columnText(2)},
                                 {"barcode", text(st, 3)}, {"qrCode", text(st, 4)}, {"categoryName", text(st, 5)},
                                 {"subcategoryName", text(st, 6)}, {"price", CellText::real(st.columnDouble(7))},
                                 {"cost", CellText::real(st.columnDouble(8))}, {"stockManuallyAdjusted", boolean(st, 9)},
                                 {"type", text(st, 10)}, {"isActive", boolean(st, 11)}, {"isRecurring", boolean(st, 12)},
                                 {"isPushed", boolean(st, 13)}, {"vendorIds", list(st, 14)},
                                 {"vendorIdTypes", list(st, 15)}, {"updatedAt", dateTime(st, 16)},
                                 {"deletedAt", dateTime(st, 17)}, {"customFields", text(st, 18)},
                                 {"image", st.isNull(19) ? QString() : CellText::bytes(st.columnBlob(19))}});
    }
    auto w = connection.prepare("SELECT id, name FROM warehouses WHERE is_active = 1 AND deleted_at IS NULL");
    while (w->step()) data.warehouses.emplace_back(w->columnText(0), w->columnText(1));
    auto s = connection.prepare("SELECT product_id, warehouse_id, stock_quantity, display_stock_quantity,"
                                " min_stock_level, max_stock_level, reorder_point FROM warehouse_stock"
                                " WHERE deleted_at IS NULL");
    // Warehouses are not filtered here: rows of an inactive or deleted warehouse get no block of
    // their own but still count in the totals.
    while (s->step()) {
        FieldStockRow row{s->columnText(1), s->columnInt64(2), s->columnInt64(3), integer(*s, 4), integer(*s, 5),
                          integer(*s, 6)};
        std::vector<FieldStockRow>& rows = data.rowsByProduct[s->columnText(0)];
        auto same = std::find_if(rows.begin(), rows.end(), [&](const FieldStockRow& r) { return r.warehouseId == row.warehouseId; });
        // A second live row for the same product and warehouse replaces the first, so the pair
        // counts once in the totals: rows of 5 and then 8 give 8, not 13.
        if (same != rows.end()) *same = std::move(row);
        else rows.push_back(std::move(row));
    }
    // Pairs without a row count what the program shows for them (docs/stock.md).
    const auto counted = StockQueries(connection).figuresWithoutRows();
    // These figures have no levels, so those cells stay blank. They are appended without the
    // duplicate check above and rely on the query naming only pairs that have no row. From here on
    // they count as rows, so such a product is not skipped in a workbook sheet.
    for (auto it = counted.begin(); it != counted.end(); ++it)
        for (const auto& f : it.value())
            data.rowsByProduct[it.key()].push_back({f.warehouseId, f.stockQuantity, f.displayStockQuantity, {}, {}, {}});
    return data;
}

// Walks the catalogue and not the set, because a QSet has no order of its own: {"cost", "id",
// "other"} gives "id", "cost". "id" and "name" are not added here, so the caller has to include
// them.
QStringList chosenKeys(const QSet<QString>& keys)
{
    QStringList out;
    for (const QString& key : StockFieldCatalogue::keys())
        if (keys.contains(key)) out << key;
    return out;
}

// One product's row; `row` null without a stock row, `totals` for the totals block.
QStringList productRow(const QStringList& keys, const ProductCells& product, const FieldStockRow* row,
                       const FieldStockRow* totals)
{
    QStringList cells;
    for (const QString& key : keys) {
        // `totals` wins over `row`. With neither, both quantities print 0 while the levels stay
        // blank, since a level belongs to one warehouse and has no total.
        if (key == QLatin1String("stockQuantity"))
            cells << QString::number(totals ? totals->stock : row ? row->stock : 0);
        else if (key == QLatin1String("displayStockQuantity"))
            cells << QString::number(totals ? totals->display : row ? row->display : 0);
        else if (key == QLatin1String("minStockLevel")) cells << (row && !totals ? row->minLevel : QString());
        else if (key == QLatin1String("maxStockLevel")) cells << (row && !totals ? row->maxLevel : QString());
        else if (key == QLatin1String("reorderPoint")) cells << (row && !totals ? row->reorder : QString());
        else cells << product.value(key);
    }
    return cells;
}

// One flag per key, in the same order: {"id", "price", "type"} gives true, false, true. Keys
// outside the set hold numbers, booleans or dates.
std::vector<bool> textColumns(const QStringList& keys)
{
    static const QSet<QString> texts{"id", "name", "barcode", "qrCode", "categoryName", "subcategoryName", "type",
                                     "vendorIds", "vendorIdTypes", "customFields", "image"};
    std::vector<bool> out;
    for (const QString& key : keys) out.push_back(texts.contains(key));
    return out;
}

// The pointer leads into `data` and is valid only while rowsByProduct is left unchanged. Null
// means the pair has neither a live row nor a counted figure.
const FieldStockRow* rowIn(const FieldStockData& data, const QString& productId, const QString& warehouseId)
{
    const auto rows = data.rowsByProduct.constFind(productId);
    if (rows == data.rowsByProduct.cend()) return nullptr;
    for (const FieldStockRow& r : *rows)
        if (r.warehouseId == warehouseId) return &r;
    return nullptr;
}

// A null `warehouseId` writes the totals block.
void writeBlocks(const FieldStockData& data, const QStringList& keys, const QString& warehouseId, TableSink& sink,
                 bool skipWithoutRow)
{
    QStringList header;
    for (const QString& key : keys) header << StockFieldCatalogue::label(key);
    sink.addRow(header);
    for (const ProductCells& product : data.products) {
        // The test is isNull(), not isEmpty(): only a default-made QString asks for the totals.
        if (warehouseId.isNull()) {
            FieldStockRow totals;
            // Rows of 5, 7 and -2 in three warehouses give 10; a product with no rows gets 0 and
            // is still listed.
            for (const FieldStockRow& r : data.rowsByProduct.value(product.value("id"))) {
                totals.stock += r.stock;
                totals.display += r.display;
            }
            sink.addRow(productRow(keys, product, nullptr, &totals));
            continue;
        }
        const FieldStockRow* row = rowIn(data, product.value("id"), warehouseId);
        if (!row && skipWithoutRow) continue;
        sink.addRow(productRow(keys, product, row, nullptr));
    }
}

}  // namespace

StockExportResult StockFieldsExport::write(sql::Connection& connection, const QString& runFolder, FileFormat format,
                                           const QSet<QString>& chosen)
{
    const QStringList keys = chosenKeys(chosen);
    const FieldStockData data = readData(connection, keys.contains(QStringLiteral("image")));
    const QString totalsSheet = QStringLiteral("Total Products");
    const std::vector<bool> texts = textColumns(keys);
    if (format == FileFormat::excel) {
        const QString path = runFolder + QStringLiteral("/products_stock.xlsx");
        // Without the quantity column, a product that has no row here would show no stock count,
        // so the sheet leaves it out.
        const bool skip = !keys.contains(QStringLiteral("stockQuantity"));
        // The totals sheet is written last, so its name is reserved before a warehouse can take
        // it. "History" is a sheet name Excel keeps for itself.
        ExportNames sheets(ExportNames::Kind::sheet, {totalsSheet, QStringLiteral("History")});
        // The text flags are left empty here because each startSheet() call passes them; a CSV
        // sink, which has no sheets, gets them in its constructor.
        TableSink sink(path, format, {});
        for (const auto& [id, name] : data.warehouses) {
            sink.startSheet(sheets.take(name), texts);
            writeBlocks(data, keys, id, sink, skip);
        }
        sink.startSheet(totalsSheet, texts);
        writeBlocks(data, keys, QString(), sink, false);
        sink.finish();
        return {path, sink.oversizedCells()};
    }
    const QString totalsFile = QStringLiteral("Total_Products.csv");
    ExportNames files(ExportNames::Kind::csvFile, {totalsFile});
    // Each warehouse has its own sink, finished before the next one opens. With no active
    // warehouse the loop does nothing and the totals file is the only output.
    for (const auto& [id, name] : data.warehouses) {
        TableSink sink(runFolder + QLatin1Char('/') + files.take(name), format, texts);
        writeBlocks(data, keys, id, sink, false);
        sink.finish();
    }
    const QString path = runFolder + QLatin1Char('/') + totalsFile;
    TableSink totals(path, format, texts);
    writeBlocks(data, keys, QString(), totals, false);
    totals.finish();
    return {path, 0};
}

}  // namespace orvo
