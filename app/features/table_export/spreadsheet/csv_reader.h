// The reading half of our CSV codec, streamed: one row of texts at a time,
// never the whole file in memory. Every cell stays text (a phone number
// 03123456 keeps its 0). Rows end at LF, CRLF or CR outside quotes; a quoted
// cell may hold commas and line ends, "" inside it is one quote; a stray
// quote inside an unquoted cell is kept as text. A line end at the very end
// adds no row; a blank line inside is a row with one empty cell.
// Encoding: a byte-order mark says UTF-8, UTF-16LE or UTF-16BE (and is
// dropped); without one the file is UTF-8 when it all decodes as such, else
// Latin-1. Refused with a SpreadsheetReadError: NUL characters, a quote never
// closed (naming the row it opened in), and anything past the limits (a
// row's text is counted while it is read, so an endless row is never held).
// Row numbers in errors count the header row as row 0. Any thread, one reader
// per thread; the device must stay open while reading.
#pragma once

#include "app/features/table_export/spreadsheet/spreadsheet_limits.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

class QIODevice;

namespace orvo {

class CsvReader {
public:
    // Reads from the device's current position; throws SpreadsheetError when
    // the file is larger than the limit.
    explicit CsvReader(QIODevice& device, SpreadsheetLimits limits = {});

    // The next row into `row`; false at the end. Throws SpreadsheetReadError.
    bool next(QStringList& row);
    // Rows returned so far.
    [[nodiscard]] qint64 rowsRead() const { return rows_; }
    // Bytes of the file consumed so far (for progress).
    [[nodiscard]] qint64 bytesRead() const { return consumed_; }
    [[nodiscard]] qint64 totalBytes() const { return total_; }

    // Every row of `bytes`; for small texts and tests.
    [[nodiscard]] static QList<QStringList> readAll(const QByteArray& bytes, SpreadsheetLimits limits = {});

private:
    void chooseEncoding();
    bool fill();
    bool peek(QChar& c);
    void endCell(QStringList& row, QString& cell);
    [[noreturn]] void refuse(const QString& what) const;

    QIODevice& device_;
    SpreadsheetLimits limits_;
    SpreadsheetTextBudget budget_;
    std::optional<QStringDecoder> decoder_;
    QString buffer_;
    qsizetype pos_ = 0;
    qint64 start_ = 0;
    qint64 consumed_ = 0;
    qint64 total_ = 0;
    qint64 rows_ = 0;
    bool atEnd_ = false;
};

}  // namespace orvo
