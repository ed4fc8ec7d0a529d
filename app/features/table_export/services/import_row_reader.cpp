#include "app/features/table_export/services/import_row_reader.h"

#include "app/features/table_export/spreadsheet/csv_reader.h"
#include "app/features/table_export/spreadsheet/import_cell_text.h"
#include "app/features/table_export/spreadsheet/xls_child_reader.h"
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
        xls_ = std::make_unique<XlsChildReader>(path, limits);
        xlsBudget_.emplace(limits);
        return;
    }
    xlsx_ = std::make_unique<XlsxReader>(path, limits);
}

ImportRowReader::~ImportRowReader() = default;

bool ImportRowReader::next(QStringList& row)
{
    if (csv_) {
        if (!csv_->next(row)) return false;
        // Our CSV export guards a text a spreadsheet would run with an
        // apostrophe; a data row's cells lose it here. A workbook's cells
        // are texts as they stand, apostrophe and all.
        if (csvRows_++ > 0)
            for (QString& cell : row) cell = ImportCellText::withoutFormulaGuard(cell);
        return true;
    }
    if (!xls_) return xlsx_->next(row);
    if (!xls_->next(row)) return false;
    for (const QString& cell : row) xlsBudget_->add(cell.size(), xlsRows_);
    xlsBudget_->endRow();
    ++xlsRows_;
    return true;
}

}  // namespace orvo
