// The stock of every product per active warehouse, then its totals: one
// workbook (a sheet per warehouse, then "Total Products") or one CSV file
// per warehouse, then Total_Products.csv. Worker thread, inside the
// caller's read transaction.
#pragma once

#include "app/features/table_export/services/table_sink.h"

#include <QString>
#include <QStringList>

namespace orvo::sql {
class Connection;
}

namespace orvo {

struct StockExportResult {
    QString path;  // the workbook, or Total_Products.csv
    qsizetype oversizedCells = 0;
};

class StockExport {
public:
    // `reservedFiles`: names already used in the run folder, never reused.
    [[nodiscard]] static StockExportResult write(sql::Connection& connection, const QString& runFolder,
                                                 FileFormat format, const QStringList& reservedFiles);
};

}  // namespace orvo
