// The stock per active warehouse with the columns the user chose (any of the
// catalogue's 25 keys; others are ignored), columns always in catalogue
// order; the totals block sums both quantities over every live stock row and
// has no warehouse names. In a workbook a product without a stock row in a
// warehouse is left out of that sheet unless "stockQuantity" is chosen; CSV
// files keep every product. Worker thread.
#pragma once

#include "app/features/table_export/services/stock_export.h"

#include <QSet>

namespace orvo {

class StockFieldsExport {
public:
    [[nodiscard]] static StockExportResult write(sql::Connection& connection, const QString& runFolder,
                                                 FileFormat format, const QSet<QString>& keys);
};

}  // namespace orvo
