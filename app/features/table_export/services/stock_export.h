// The stock of every product per active warehouse, then its totals: one
// workbook (a sheet per warehouse, then "Total Products") or one CSV file
// per warehouse, then Total_Products.csv. Worker thread, inside the
// caller's read transaction.
#pragma once

#include "app/features/table_export/services/table_sink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace orvo::sql {
class Connection;
}

namespace orvo {

struct StockExportResult {
    QString path;  // the workbook, or Total_Products.csv
    qsizetype oversizedCells = 0;
};

// A live product's cells of the stock files, UTF-8: id, name, barcode, QR
// code, category (empty when none). Taken while the products table is
// exported: reading them again would walk every picture's pages once more.
struct StockProduct {
    std::array<QByteArray, 5> cells;
};

class StockExport {
public:
    // `products`: the live products in table order, read in the same
    // transaction. `reservedFiles`: names already used in the run folder,
    // never reused.
    [[nodiscard]] static StockExportResult write(sql::Connection& connection, const QString& runFolder,
                                                 FileFormat format, const QStringList& reservedFiles,
                                                 const std::vector<StockProduct>& products);
};

}  // namespace orvo
