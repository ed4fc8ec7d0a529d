// The rows of one picked file, whatever its format: a CSV file through our
// codec, a workbook's first sheet through the .xlsx reader, or through the
// .xls reader in a process of its own for a file named .xls. One row at a
// time; throws SpreadsheetReadError. Any thread, one per thread.
#pragma once

#include "app/features/table_export/services/table_sink.h"
#include "app/features/table_export/spreadsheet/spreadsheet_limits.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QFile;

namespace orvo {

class CsvReader;
class XlsChildReader;
class XlsxReader;

class ImportRowReader {
public:
    ImportRowReader(const QString& path, FileFormat format, SpreadsheetLimits limits = {});
    ~ImportRowReader();
    ImportRowReader(const ImportRowReader&) = delete;
    ImportRowReader& operator=(const ImportRowReader&) = delete;

    // The next row into `row`; false after the last.
    bool next(QStringList& row);

private:
    std::unique_ptr<QFile> file_;
    std::unique_ptr<CsvReader> csv_;
    std::unique_ptr<XlsxReader> xlsx_;
    std::unique_ptr<XlsChildReader> xls_;
    // The .xls reader's process hands on whole rows; their text is counted here.
    std::optional<SpreadsheetTextBudget> xlsBudget_;
    qint64 xlsRows_ = 0;
    qint64 csvRows_ = 0;
};

}  // namespace orvo
