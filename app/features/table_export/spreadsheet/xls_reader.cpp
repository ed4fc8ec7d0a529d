/*
 * Gives the first sheet of an .xls workbook as rows of texts by joining two readings of the same
 * file: FreeXL's parse and the map from XlsFormulaCells. The constructor settles what can be
 * refused for the workbook as a whole, loads the map, selects the sheet and trims blank rows at
 * its end. next() then asks cellText() for each column, and cellText() turns to the map for
 * integer cells and for cells FreeXL gives no value. The FreeXL handle stays open until
 * destruction, because cells are fetched from it on demand.
 */
#include "app/features/table_export/spreadsheet/xls_reader.h"

#include <freexl.h>

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace orvo {

namespace {

[[noreturn]] void refuseXls(const QString& what)
{
    throw SpreadsheetReadError(what.toStdString());
}

QString xlsOpenError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("The file cannot be opened");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("The file is not an .xls workbook (another format, or cut short)");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("The file holds no .xls workbook (a password-protected .xlsx file is stored this way)");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("The .xls workbook is too large to read");
    default:
        return QStringLiteral("The .xls workbook is damaged and cannot be read (error %1)").arg(code);
    }
}

// 7 -> "7", 1234567890123.0 -> "1234567890123", 12.5 -> "12.5".
QString xlsNumberText(double number)
{
    // Past the bound the shortest form is used, exponent included: 1e20 gives "1e+20".
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e17)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

XlsReader::XlsReader(const QString& path, SpreadsheetLimits limits) : limits_(limits)
{
    const QFileInfo info(path);
    // isFile() turns away directories; the file is opened once just to learn whether it can be
    // read, and the temporary closes it again.
    if (!info.isFile() || !QFile(path).open(QIODevice::ReadOnly)) refuseXls(QStringLiteral("The file cannot be opened"));
    if (info.size() > limits.maxFileBytes)
        refuseXls(QStringLiteral("The file is larger than %1 MB").arg(limits.maxFileBytes / (1024 * 1024)));
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle_);
    if (opened != FREEXL_OK) {
        // A failed open can still leave a handle. It is closed here because a constructor that
        // throws never reaches its destructor.
        if (handle_) freexl_close(handle_);
        handle_ = nullptr;
        refuseXls(xlsOpenError(opened));
    }
    try {
        unsigned int value = 0;
        // Asked before the formula cells are read, since XlsFormulaCells takes the records' bytes
        // as they stand and would make nothing of encrypted ones.
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK && value == FREEXL_BIFF_OBFUSCATED)
            refuseXls(QStringLiteral("The workbook is password-protected"));
        if (freexl_get_info(handle_, FREEXL_BIFF_VERSION, &value) != FREEXL_OK || value != FREEXL_BIFF_VER_8)
            refuseXls(QStringLiteral("The .xls workbook is in a format older than Excel 97 (BIFF%1) and cannot be read; "
                                  "save it as .xlsx and import that file")
                       .arg(value));
        // Must come before the trimming loop below: cellText() looks formula results up here, and
        // without them a last row made up of formulas would count as blank and be dropped.
        formulas_ = XlsFormulaCells::read(path, limits);
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &value) != FREEXL_OK || value == 0)
            refuseXls(QStringLiteral("The workbook has no sheet"));
        // The selection comes first, as the dimensions and the later cell reads apply to the
        // selected sheet.
        if (freexl_select_active_worksheet(handle_, 0) != FREEXL_OK
            || freexl_worksheet_dimensions(handle_, &rows_, &columns_) != FREEXL_OK)
            refuseXls(QStringLiteral("The workbook's first sheet cannot be read"));
        if (rows_ > limits.maxRows) refuseXls(QStringLiteral("The sheet has more than %1 rows").arg(limits.maxRows));
        if (columns_ > limits.maxColumns)
            refuseXls(QStringLiteral("The sheet has cells past column %1").arg(limits.maxColumns));
        // The sheet's dimensions may count blank cells with only a style.
        while (rows_ > 0) {
            bool blank = true;
            // Stops at the first cell with text. With ten rows counted and the last three blank,
            // rows_ ends at 7; a sheet with no text at all ends at 0.
            for (unsigned short c = 0; c < columns_ && blank; ++c) blank = cellText(rows_ - 1, c).isEmpty();
            if (!blank) break;
            --rows_;
        }
    } catch (...) {
        // Covers every refusal after the open, cellText()'s included, as the destructor does not
        // run for an object whose constructor throws.
        freexl_close(handle_);
        throw;
    }
}

XlsReader::~XlsReader()
{
    if (handle_) freexl_close(handle_);
}

QString XlsReader::cellText(unsigned int row, unsigned short column) const
{
    FreeXL_CellValue cell{};
    const int read = freexl_get_cell_value(handle_, row, column, &cell);
    if (read != FREEXL_OK)
        refuseXls(QStringLiteral("Row %1 has a cell that cannot be read (error %2)").arg(qint64(row)).arg(read));
    switch (cell.type) {
    case FREEXL_CELL_INT: {
        // A plain integer has no entry and is written as a number. A TRUE in row 2, column 1 is
        // stored under 2 << 16 | 1 = 131073 and gives "true" where FreeXL has 1.
        const auto known = formulas_.constFind(XlsFormulaCells::key(row, column));  // true/false
        return known != formulas_.cend() ? *known : QString::number(cell.value.int_value);
    }
    case FREEXL_CELL_DOUBLE:
        return xlsNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        QString text = QString::fromUtf8(cell.value.text_value);
        if (text.size() > limits_.maxCellChars)
            refuseXls(QStringLiteral("A text of the workbook is longer than %1 characters").arg(limits_.maxCellChars));
        return text;
    }
    default:
        // FreeXL has no value here: either a formula, whose text is in the map, or a blank cell,
        // for which value() gives an empty string.
        return formulas_.value(XlsFormulaCells::key(row, column));
    }
}

bool XlsReader::next(QStringList& row)
{
    if (row_ >= rows_) return false;
    row.clear();
    for (unsigned short c = 0; c < columns_; ++c) {
        QString text = cellText(row_, c);
        // Padding is added only once a later cell has text: texts in columns 0 and 3 give four
        // entries, and blanks after column 3 add none. A blank row is still given, as an empty
        // list.
        if (text.isEmpty()) continue;
        while (row.size() < c) row << QString();
        row << std::move(text);
    }
    ++row_;
    return true;
}

QList<QStringList> XlsReader::readAll(const QString& path, SpreadsheetLimits limits)
{
    XlsReader reader(path, limits);
    QList<QStringList> rows;
    QStringList row;
    while (reader.next(row)) rows << row;
    return rows;
}

}  // namespace orvo
