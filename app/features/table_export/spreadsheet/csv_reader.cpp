/*
 * Turns a byte device into rows of text through a small pull chain: next() runs a character state
 * machine, peek() supplies its characters, and fill() decodes another chunk whenever the buffer is
 * used up. The constructor settles the encoding first, since fill() needs the decoder. Buffer and
 * position are shared by these steps, and a character counts as consumed only when next() advances
 * the position. Limits are checked as text arrives, and a breach throws from the middle of a row.
 */
#include "app/features/table_export/spreadsheet/csv_reader.h"

#include <QBuffer>
#include <QIODevice>

namespace orvo {

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;

}  // namespace

// budget_ is built from the member limits_, so limits_ must stay declared before it.
CsvReader::CsvReader(QIODevice& device, SpreadsheetLimits limits) : device_(device), limits_(limits), budget_(limits_)
{
    start_ = device_.pos();
    // Counted from the starting position: a device at 100 of 1000 bytes has a total of 900. A
    // sequential device has no known size, so -1 passes the check below and fill() enforces the
    // limit instead.
    total_ = device_.isSequential() ? -1 : device_.size() - start_;
    if (total_ > limits_.maxFileBytes)
        refuse(QStringLiteral("The file is larger than %1 MB").arg(limits_.maxFileBytes / (1024 * 1024)));
    chooseEncoding();
}

void CsvReader::chooseEncoding()
{
    // The decoder drops one leading byte-order mark of its own encoding.
    const QByteArray head = device_.peek(3);
    if (head.startsWith("\xEF\xBB\xBF")) {
        decoder_.emplace(QStringConverter::Utf8);
    } else if (head.startsWith("\xFF\xFE")) {
        decoder_.emplace(QStringConverter::Utf16LE);
    } else if (head.startsWith("\xFE\xFF")) {
        decoder_.emplace(QStringConverter::Utf16BE);
    } else if (device_.isSequential()) {
        // The probe below needs a second pass, which a sequential device cannot give, so UTF-8 is
        // assumed here.
        decoder_.emplace(QStringConverter::Utf8);
    } else {
        // Without a mark the whole file decides: UTF-8 when all of it is, else Latin-1.
        QStringDecoder probe(QStringConverter::Utf8);
        bool utf8 = true;
        // The probe keeps its state between chunks, so a character split across two of them is no
        // error.
        for (QByteArray chunk = device_.read(kChunkBytes); !chunk.isEmpty(); chunk = device_.read(kChunkBytes)) {
            (void)QString(probe.decode(chunk));
            if (probe.hasError()) {
                utf8 = false;
                break;
            }
        }
        // A sequence cut off by the end is only seen once something follows it.
        if (utf8) {
            (void)QString(probe.decode(QByteArrayView("\n")));
            utf8 = !probe.hasError();
        }
        if (!device_.seek(start_)) refuse(QStringLiteral("The file cannot be read again from its start"));
        decoder_.emplace(utf8 ? QStringConverter::Utf8 : QStringConverter::Latin1);
    }
}

// Loops because a chunk may decode to no characters, for instance when it holds only a byte-order
// mark or part of a character.
bool CsvReader::fill()
{
    while (!atEnd_) {
        const QByteArray chunk = device_.read(kChunkBytes);
        if (chunk.isEmpty()) {
            atEnd_ = true;
            break;
        }
        // Counts whole chunks of bytes, so progress runs ahead of the rows returned.
        consumed_ += chunk.size();
        if (consumed_ > limits_.maxFileBytes)
            refuse(QStringLiteral("The file is larger than %1 MB").arg(limits_.maxFileBytes / (1024 * 1024)));
        // Drops the text already consumed, which keeps the buffer near one chunk in size.
        // Positions taken before a fill are invalid afterwards.
        buffer_.remove(0, pos_);
        pos_ = 0;
        buffer_ += decoder_->decode(chunk);
        if (pos_ < buffer_.size()) return true;
    }
    return false;
}

bool CsvReader::peek(QChar& c)
{
    if (pos_ >= buffer_.size() && !fill()) return false;
    c = buffer_.at(pos_);
    return true;
}

void CsvReader::endCell(QStringList& row, QString& cell)
{
    budget_.add(cell.size(), rows_);
    row << cell;
    cell.clear();
    if (row.size() > limits_.maxColumns)
        refuse(QStringLiteral("Row %1 has more than %2 columns").arg(rows_).arg(limits_.maxColumns));
}

void CsvReader::refuse(const QString& what) const
{
    throw SpreadsheetReadError(what.toStdString());
}

bool CsvReader::next(QStringList& row)
{
    row.clear();
    QChar c;
    if (!peek(c)) return false;
    // Checked only once another character exists, so a file of exactly maxRows rows still ends
    // normally.
    if (rows_ >= limits_.maxRows) refuse(QStringLiteral("The file has more than %1 rows").arg(limits_.maxRows));
    QString cell;
    bool inQuotes = false;
    bool quotedCell = false;
    for (;;) {
        // The end of input also ends the last row, so "a,b" without a line end gives two cells.
        if (!peek(c)) {
            if (inQuotes) refuse(QStringLiteral("A quote opened in row %1 is never closed").arg(rows_));
            endCell(row, cell);
            break;
        }
        ++pos_;
        if (c.unicode() == 0) refuse(QStringLiteral("The file holds a NUL character in row %1").arg(rows_));
        if (inQuotes) {
            QChar after;
            // For "a""b" the second quote sees a third, adds one quote and skips both; the last
            // sees none and closes, leaving a"b. The look-ahead may refill the buffer, so pairs
            // split across chunks work too.
            if (c != u'"') cell += c;
            else if (peek(after) && after == u'"') cell += c, ++pos_;
            else inQuotes = false;
        } else if (c == u',') {
            endCell(row, cell);
            quotedCell = false;
        } else if (c == u'\n' || c == u'\r') {
            QChar after;
            if (c == u'\r' && peek(after) && after == u'\n') ++pos_;
            endCell(row, cell);
            break;
        } else if (c == u'"' && cell.isEmpty() && !quotedCell) {
            inQuotes = quotedCell = true;
        } else {
            cell += c;  // text after a closing quote or a stray quote stays as written
        }
        if (cell.size() > limits_.maxCellChars)
            refuse(QStringLiteral("A cell in row %1 is longer than %2 characters").arg(rows_).arg(limits_.maxCellChars));
        budget_.check(cell.size(), rows_);
    }
    budget_.endRow();
    // Raised only after the row is complete, so errors name the row being read.
    ++rows_;
    return true;
}

QList<QStringList> CsvReader::readAll(const QByteArray& bytes, SpreadsheetLimits limits)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader holds a reference to the buffer, which therefore has to outlive it.
    CsvReader reader(buffer, limits);
    QList<QStringList> rows;
    QStringList row;
    while (reader.next(row)) rows << row;
    return rows;
}

}  // namespace orvo
