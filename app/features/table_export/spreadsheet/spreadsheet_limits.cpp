/*
 * Text lengths are held against a row bound and a file bound, and going past either throws.
 * check() only tests, so a reader can call it while a text is still growing; add() tests and then
 * counts.
 */
#include "app/features/table_export/spreadsheet/spreadsheet_limits.h"

#include <QString>

namespace orvo {

namespace {

QString millions(qint64 chars)
{
    // Only exact millions are shortened: 1500000 stays in digits.
    return chars % 1'000'000 == 0 ? QStringLiteral("%1 million").arg(chars / 1'000'000) : QString::number(chars);
}

}  // namespace

void SpreadsheetTextBudget::check(qint64 pending, qint64 row) const
{
    // Reaching the bound exactly is still allowed.
    if (rowChars_ + pending > limits_.maxRowChars)
        throw SpreadsheetReadError(QStringLiteral("Row %1 holds more than %2 characters of text; the file was not imported")
                                       .arg(row)
                                       .arg(millions(limits_.maxRowChars))
                                       .toStdString());
    if (fileChars_ + pending > limits_.maxFileChars)
        throw SpreadsheetReadError(
            QStringLiteral("The file holds more than %1 characters of text (a text used by many cells counts at each); "
                           "the file was not imported")
                .arg(millions(limits_.maxFileChars))
                .toStdString());
}

void SpreadsheetTextBudget::add(qint64 chars, qint64 row)
{
    // Checked before counting, so a refused text leaves both totals unchanged.
    check(chars, row);
    rowChars_ += chars;
    fileChars_ += chars;
}

}  // namespace orvo
