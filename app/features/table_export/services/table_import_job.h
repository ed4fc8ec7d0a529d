// Imports one picked file on a worker: its rows are first read and checked
// whole, so a file the reader refuses writes nothing, then written in one
// transaction by TableImport, with progress every 1 % of rows. A cancel
// between rows, in either pass, writes nothing. Any thread; the database object
// is the worker's own.
#pragma once

#include "app/features/table_export/services/column_mapping.h"
#include "app/features/table_export/services/table_import.h"
#include "app/features/table_export/services/table_sink.h"
#include "app/features/table_export/spreadsheet/spreadsheet_limits.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace orvo {

class AppDatabase;

struct ImportFileRequest {
    QString path;
    FileFormat format = FileFormat::csv;
    ImportKind kind = ImportKind::products;
    QStringList headers;  // the file's first row
    ColumnMapping::Mapping mapping;
    ImportCurrency currency;
};

class TableImportJob {
public:
    // Data rows written so far out of all of them.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // The texts of the file's first row; empty for a file without rows.
    // Throws SpreadsheetReadError.
    [[nodiscard]] static QStringList readHeaders(const QString& path, FileFormat format,
                                                 const SpreadsheetLimits& limits = {});
    // Throws SpreadsheetReadError, ImportCancelled or a database error; then
    // nothing is written.
    [[nodiscard]] static ImportReport run(AppDatabase& db, const ImportFileRequest& request,
                                          const Progress& progress = {}, const TableImport::Cancelled& cancelled = {},
                                          const SpreadsheetLimits& limits = {});
};

}  // namespace orvo
