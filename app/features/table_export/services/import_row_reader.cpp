#include "app/features/table_export/services/import_row_reader.h"

#include "app/features/table_export/spreadsheet/csv_reader.h"
#include "app/features/table_export/spreadsheet/xls_reader.h"
#include "app/features/table_export/spreadsheet/xlsx_reader.h"

#include <QFile>

namespace orvo {

ImportRowReader::ImportRowReader(const QString& path, FileFormat format, SpreadsheetLimits limits)
{
    if (format == FileFormat::csv) {
        file_ = std::make_unique<QFile>(path);
        if (!file_->open(QIODevice::ReadOnly)) throw SpreadsheetReadError("The file cannot be opened");
        csv_ = std::make_unique<CsvReader>(*file_, limits);
        return;
    }
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) {
        xls_ = std::make_unique<XlsReader>(path, limits);
        return;
    }
    xlsx_ = std::make_unique<XlsxReader>(path, limits);
}

ImportRowReader::~ImportRowReader() = default;

bool ImportRowReader::next(QStringList& row)
{
    if (csv_) return csv_->next(row);
    return xls_ ? xls_->next(row) : xlsx_->next(row);
}

}  // namespace orvo
