// Reads the first sheet of an .xls workbook (Excel 97 and later, BIFF8) as
// rows of texts, the same shapes as the .xlsx reader gives: texts as stored,
// whole numbers without exponent or decimals, other numbers in their
// shortest exact form, booleans "true"/"false", dates as "2024-03-15"
// (times and date-times likewise as text). Each row is padded with empty cells up to its own last cell;
// empty rows at the end are dropped, so an empty sheet has no rows.
// FreeXL holds the parsed sheet; the format's own bounds (65,536 rows, 256
// columns, 32,767 characters a cell) keep that small. A formula cell gives
// its cached value (read by XlsFormulaCells, as FreeXL leaves it out).
// Refused with a SpreadsheetReadError naming the reason: not an .xls file
// (another format, cut short), an older format than BIFF8 (its texts are in
// a code page the file does not always name), password protection, no sheet,
// a damaged file, and anything past the limits. Any thread, one per thread.
#pragma once

#include "app/features/table_export/spreadsheet/spreadsheet_limits.h"
#include "app/features/table_export/spreadsheet/xls_formula_cells.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvo {

class XlsReader {
public:
    // Opens and parses the workbook; throws SpreadsheetReadError.
    explicit XlsReader(const QString& path, SpreadsheetLimits limits = {});
    ~XlsReader();
    XlsReader(const XlsReader&) = delete;
    XlsReader& operator=(const XlsReader&) = delete;

    // The next row into `row`; false after the last. Throws SpreadsheetReadError.
    bool next(QStringList& row);
    [[nodiscard]] qint64 rowsRead() const { return row_; }

    [[nodiscard]] static QList<QStringList> readAll(const QString& path, SpreadsheetLimits limits = {});

private:
    [[nodiscard]] QString cellText(unsigned int row, unsigned short column) const;

    const void* handle_ = nullptr;
    SpreadsheetLimits limits_;
    XlsFormulaCells::Values formulas_;
    unsigned int rows_ = 0;  // up to the last row holding a cell
    unsigned short columns_ = 0;
    unsigned int row_ = 0;
};

}  // namespace orvo
