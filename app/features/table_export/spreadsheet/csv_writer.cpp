#include "app/features/table_export/spreadsheet/csv_writer.h"

#include <array>
#include <cstring>

namespace orvo {

namespace {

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

// Each cell goes through the byte path, so both kinds of row quote and guard alike.
void CsvWriter::addRow(const QStringList& cells)
{
    beginRow();
    for (const QString& cell : cells) addUtf8Cell(cell.toUtf8());
    endRow();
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

namespace {

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two Base64 digits for every 12 bits: half the table look-ups of one per digit.
constexpr std::array<char, 8192> kBase64DigitPairs = [] {
    std::array<char, 8192> pairs{};
    for (int v = 0; v < 4096; ++v) {
        pairs[size_t(2 * v)] = kBase64Digits[v >> 6];
        pairs[size_t(2 * v + 1)] = kBase64Digits[v & 63];
    }
    return pairs;
}();

}  // namespace

void CsvWriter::addBase64Cell(QByteArrayView bytes)
{
    if (cell_ > 0) out_ += ',';
    const bool textColumn = isTextColumn(cell_++);
    if (bytes.isEmpty()) return;
    // The first digit is the first byte's top six bits; 62 is "+".
    if (textColumn && (static_cast<uchar>(bytes.front()) >> 2) == 62) out_ += '\'';
    const qsizetype n = bytes.size();
    const qsizetype at = out_.size();
    out_.resize(at + (n + 2) / 3 * 4);
    char* o = out_.data() + at;
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint v = uint(in[i]) << 16 | uint(in[i + 1]) << 8 | uint(in[i + 2]);
        std::memcpy(o, &kBase64DigitPairs[(v >> 12) * 2], 2);
        std::memcpy(o + 2, &kBase64DigitPairs[(v & 0xfff) * 2], 2);
        o += 4;
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const uint v = uint(in[i]) << 16 | (two ? uint(in[i + 1]) << 8 : 0u);
        o[0] = kBase64Digits[v >> 18];
        o[1] = kBase64Digits[(v >> 12) & 63];
        o[2] = two ? kBase64Digits[(v >> 6) & 63] : '=';
        o[3] = '=';
    }
}

QByteArray CsvWriter::encode(const QList<QStringList>& rows, const std::vector<bool>& textColumns)
{
    CsvWriter writer(textColumns);
    for (const QStringList& row : rows) writer.addRow(row);
    return writer.bytes();
}

}  // namespace orvo
