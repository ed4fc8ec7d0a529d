// Reads the first sheet of an .xlsx workbook as rows of texts, streamed: the
// sheet's XML is parsed while it inflates, one row at a time. The first sheet
// is found through workbook.xml and its relationships. Cell texts: shared and
// inline strings (rich text joined, _xHHHH_ escapes decoded), booleans "true"/"false", a formula's
// cached value (never evaluated), numbers as written, whole numbers without
// exponent. Each row is padded with empty cells up to its own last cell, and
// a row missing between two rows comes as an empty row; no grid is built.
// Refused with a SpreadsheetReadError naming the reason: not a zip (CSV,
// truncated), password-protected, no sheet, a shared string that does not
// exist, a document type declaration, an entry inflating past the limit, and
// anything past the other limits: one XML token, the shared strings' total
// and the empty cells padded in, so a small hostile file cannot hold the
// importer's memory or time. Any thread, one reader per thread.
#pragma once

#include "app/features/table_export/spreadsheet/spreadsheet_limits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvo {

class XlsxReader {
public:
    // Opens the workbook and reads everything up to the first row; throws.
    explicit XlsxReader(const QString& path, SpreadsheetLimits limits = {});
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    // The next row into `row`; false after the last. Throws SpreadsheetReadError.
    bool next(QStringList& row);
    [[nodiscard]] qint64 rowsRead() const { return rows_; }

    [[nodiscard]] static QList<QStringList> readAll(const QString& path, SpreadsheetLimits limits = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    qint64 rows_ = 0;
};

}  // namespace orvo
