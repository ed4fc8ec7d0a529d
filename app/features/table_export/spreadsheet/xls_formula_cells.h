// The cached values of the formula cells on the first worksheet of an .xls
// workbook (BIFF8), which FreeXL does not give, and its true/false cells,
// which FreeXL gives as 1 and 0: the workbook stream is found in the
// compound file and its FORMULA and BOOLERR records read, never evaluated.
// Numbers as the .xls reader writes them, texts as stored, booleans
// "true"/"false", errors as "#DIV/0!" and the like. Bounds are checked on
// every read; a structure that does not hold throws SpreadsheetReadError.
// Any thread.
#pragma once

#include "app/features/table_export/spreadsheet/spreadsheet_limits.h"

#include <QHash>
#include <QString>

namespace orvo {

class XlsFormulaCells {
public:
    // Key: row << 16 | column, both 0-based.
    using Values = QHash<quint64, QString>;

    [[nodiscard]] static Values read(const QString& path, const SpreadsheetLimits& limits = {});
    [[nodiscard]] static quint64 key(quint32 row, quint16 column) { return quint64(row) << 16 | column; }
};

}  // namespace orvo
