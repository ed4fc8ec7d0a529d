// Writes the data rows of one contacts or products file into the business
// file. Everything happens in one transaction: a file the reader refuses
// part-way, a cancel or a failing write rolls it all back, so a file is
// imported whole or not at all. A row that cannot be taken (an amount that
// is no amount, a phone number another contact has) is refused with its
// number and reason and the other rows stay. Products already there are found
// by barcode, or by name when the row has none, in maps built once inside the
// transaction: a live one is a duplicate, a deleted one is restored under its
// id with the imported columns only (its remote id, custom fields and the
// rest stay) and marked for the next sync. Runs on a worker's connection.
#pragma once

#include "app/features/table_export/services/column_mapping.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo::sql {
class Connection;
}

namespace orvo {

struct RefusedRow {
    qint64 row = 0;  // the header row is row 0
    QString reason;
};

struct ImportReport {
    ImportKind kind = ImportKind::products;
    qint64 imported = 0;    // inserted or restored
    qint64 duplicates = 0;  // live products passed over
    qint64 blankNames = 0;  // product rows without a name, counted neither way
    QList<RefusedRow> refused;
};

// Prices and costs in pounds are divided by the rate into dollars.
struct ImportCurrency {
    QString currency = QStringLiteral("USD");
    double exchangeRate = 1.0;
};

class ImportCancelled : public std::runtime_error {
public:
    ImportCancelled() : std::runtime_error("Import cancelled") {}
};

class TableImport {
public:
    // Gives the next data row; false at the end. May throw SpreadsheetReadError.
    using NextRow = std::function<bool(QStringList& row)>;
    // Asked between rows; true ends the import with ImportCancelled.
    using Cancelled = std::function<bool()>;

    // Throws on a bad file, a cancel or a failed write; then nothing is written.
    [[nodiscard]] static ImportReport importRows(sql::Connection& connection, ImportKind kind,
                                                 const QStringList& headers, const ColumnMapping::Mapping& mapping,
                                                 const NextRow& next, const ImportCurrency& currency = {},
                                                 const Cancelled& cancelled = {});
};

}  // namespace orvo
