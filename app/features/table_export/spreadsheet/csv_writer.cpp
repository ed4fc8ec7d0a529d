#include "app/features/table_export/spreadsheet/csv_writer.h"

#include <QStringEncoder>

namespace orvo {

namespace {

bool csvNeedsQuotes(QStringView text)
{
    for (QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

// Appends the UTF-8 form of `text` to `out` without a temporary: most cells
// are ASCII and copy byte by byte; others go through the encoder in place.
void appendUtf8(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * 3);
    char* p = out.data() + start;
    const char16_t* s = text.utf16();
    const char16_t* end = s + text.size();
    while (s != end && *s < 0x80) *p++ = static_cast<char>(*s++);
    if (s != end) {
        QStringEncoder encoder(QStringEncoder::Utf8);
        p = encoder.appendToBuffer(p, QStringView(s, end));
    }
    out.resize(p - out.constData());
}

bool csvNeedsQuotes(QByteArrayView utf8)
{
    for (char c : utf8) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
}

bool startsWithGuarded(QByteArrayView utf8)
{
    if (utf8.isEmpty()) return false;
    switch (utf8.front()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r':
        return true;
    default:
        return false;
    }
}

}  // namespace

bool CsvWriter::needsGuard(QStringView text)
{
    if (text.isEmpty()) return false;
    switch (text.front().unicode()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r':
        return true;
    default:
        return false;
    }
}

QString CsvWriter::guardedText(const QString& text)
{
    return needsGuard(text) ? QLatin1Char('\'') + text : text;
}

void CsvWriter::appendCell(QStringView text, bool guard)
{
    if (!csvNeedsQuotes(text)) {
        if (guard) out_ += '\'';
        appendUtf8(out_, text);
        return;
    }
    out_ += '"';
    if (guard) out_ += '\'';
    // Inner quotes doubled: each run up to and including a quote, then that quote again.
    qsizetype from = 0;
    for (qsizetype q = text.indexOf(QLatin1Char('"')); q >= 0; q = text.indexOf(QLatin1Char('"'), from)) {
        appendUtf8(out_, text.mid(from, q + 1 - from));
        out_ += '"';
        from = q + 1;
    }
    appendUtf8(out_, text.mid(from));
    out_ += '"';
}

void CsvWriter::addRow(const QStringList& cells)
{
    if (rows_ > 0) out_ += "\r\n";
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0) out_ += ',';
        appendCell(cells[c], isTextColumn(c) && needsGuard(cells[c]));
    }
    ++rows_;
}

bool CsvWriter::isTextColumn(qsizetype column) const
{
    return rows_ > 0 && static_cast<size_t>(column) < textColumns_.size() && textColumns_[column];
}

void CsvWriter::beginRow()
{
    if (rows_ > 0) out_ += "\r\n";
    cell_ = 0;
}

void CsvWriter::addUtf8Cell(QByteArrayView utf8)
{
    if (cell_ > 0) out_ += ',';
    const bool guard = isTextColumn(cell_++) && startsWithGuarded(utf8);
    if (!csvNeedsQuotes(utf8)) {
        if (guard) out_ += '\'';
        out_.append(utf8);
        return;
    }
    out_ += '"';
    if (guard) out_ += '\'';
    qsizetype from = 0;
    for (qsizetype q = utf8.indexOf('"'); q >= 0; q = utf8.indexOf('"', from)) {
        out_.append(utf8.sliced(from, q + 1 - from));
        out_ += '"';
        from = q + 1;
    }
    out_.append(utf8.sliced(from));
    out_ += '"';
}

QByteArray CsvWriter::encode(const QList<QStringList>& rows, const std::vector<bool>& textColumns)
{
    CsvWriter writer(textColumns);
    for (const QStringList& row : rows) writer.addRow(row);
    return writer.bytes();
}

}  // namespace orvo
