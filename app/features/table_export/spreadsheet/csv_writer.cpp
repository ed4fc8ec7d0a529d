/*
 * Cells are appended to one buffer that is kept larger than its text, with used_ marking where the
 * text ends. Both cell methods work out their exact size first, take that room from extend() and
 * fill all of it. Calls must run beginRow, cells, endRow: cell_ decides the comma, while rows_
 * decides the line break and whether a guard may apply.
 */
#include "app/features/table_export/spreadsheet/csv_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace orvo {

namespace {

// Indexed by unsigned byte, since a plain char may be negative. Bytes of a multi-byte UTF-8
// character are all 0x80 or above and so never match.
constexpr std::array<bool, 256> kQuoted = [] {
    std::array<bool, 256> quoted{};
    for (char c : {',', '"', '\r', '\n'}) quoted[static_cast<uchar>(c)] = true;
    return quoted;
}();

bool csvNeedsQuotes(QByteArrayView utf8)
{
    return std::any_of(utf8.begin(), utf8.end(), [](char c) { return kQuoted[static_cast<uchar>(c)]; });
}

// A text that already begins with apostrophes before such a character gets
// one more too: the import takes one away, so it reads back as it was.
bool startsWithGuarded(QByteArrayView utf8)
{
    qsizetype first = 0;
    while (first < utf8.size() && utf8[first] == '\'') ++first;
    // Apostrophes alone, or an empty cell, need no guard.
    if (first == utf8.size()) return false;
    switch (utf8[first]) {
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

char* CsvWriter::extend(qsizetype n)
{
    // The resize may move the buffer, so a pointer from an earlier call is dead after this one.
    if (used_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, used_ + n + 4096));
    char* at = out_.data() + used_;
    used_ += n;
    return at;
}

QByteArray CsvWriter::takeBytes()
{
    out_.truncate(used_);
    used_ = 0;
    // rows_ is kept, so the next row still starts with CRLF and is not taken for a header.
    return std::exchange(out_, QByteArray());
}

void CsvWriter::beginRow()
{
    if (rows_ > 0) std::memcpy(extend(2), "\r\n", 2);
    cell_ = 0;
}

void CsvWriter::addUtf8Cell(QByteArrayView utf8)
{
    const qsizetype comma = cell_ > 0 ? 1 : 0;
    // isTextColumn comes first so that cell_ moves on for every cell, whatever the text holds.
    const qsizetype guard = isTextColumn(cell_++) && startsWithGuarded(utf8) ? 1 : 0;
    if (!csvNeedsQuotes(utf8)) {
        char* o = extend(comma + guard + utf8.size());
        if (comma) *o++ = ',';
        if (guard) *o++ = '\'';
        if (!utf8.isEmpty()) std::memcpy(o, utf8.data(), size_t(utf8.size()));
        return;
    }
    const qsizetype quotes = std::count(utf8.begin(), utf8.end(), '"');
    // Two outer quotes plus one extra byte per inner quote: a"b takes 3 + 2 + 1 = 6 bytes.
    char* o = extend(comma + guard + 2 + utf8.size() + quotes);
    if (comma) *o++ = ',';
    *o++ = '"';
    // The guard goes inside the quotes, as part of the cell's value.
    if (guard) *o++ = '\'';
    for (char c : utf8) {
        *o++ = c;
        if (c == '"') *o++ = '"';
    }
    *o = '"';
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
    const qsizetype comma = cell_ > 0 ? 1 : 0;
    const bool textColumn = isTextColumn(cell_++);
    // The first digit is the first byte's top six bits; 62 is "+".
    const qsizetype guard = textColumn && !bytes.isEmpty() && (static_cast<uchar>(bytes.front()) >> 2) == 62 ? 1 : 0;
    const qsizetype n = bytes.size();
    // Every started group of three bytes takes four digits: 4 bytes give (4 + 2) / 3 * 4 = 8.
    char* o = extend(comma + guard + (n + 2) / 3 * 4);
    if (comma) *o++ = ',';
    if (guard) *o++ = '\'';
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint v = uint(in[i]) << 16 | uint(in[i + 1]) << 8 | uint(in[i + 2]);
        // The upper 12 bits, then the lower 12: "Man" is 0x4D616E, so 0x4D6 gives "TW" and 0x16E
        // gives "Fu".
        std::memcpy(o, &kBase64DigitPairs[(v >> 12) * 2], 2);
        std::memcpy(o + 2, &kBase64DigitPairs[(v & 0xfff) * 2], 2);
        o += 4;
    }
    if (i < n) {
        // One or two bytes are left, padded with zero bits: "M" alone gives "TQ==".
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
    return writer.takeBytes();
}

}  // namespace orvo
