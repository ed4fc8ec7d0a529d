// The writing half of our CSV codec: "," between cells, CRLF between rows and
// none after the last, a cell quoted only when it holds a comma, a double
// quote, CR or LF (inner quotes doubled), UTF-8 without a byte-order mark.
// A text cell starting with =, +, -, @, tab or CR gets a leading apostrophe
// so a spreadsheet never runs it as a formula (the import removes it), and
// so does one already starting with apostrophes before such a character, so
// it reads back as it was; numbers, dates and booleans are never touched.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvo {

class CsvWriter {
public:
    // `textColumns[c]` says column c holds stored texts; columns past its end
    // are not texts. The header row (row 0) is never guarded.
    explicit CsvWriter(const std::vector<bool>& textColumns = {})
        : textColumns_(textColumns.begin(), textColumns.end())
    {
    }

    void addRow(const QStringList& cells);
    // The same row cell by cell from UTF-8 bytes, with no text copy per cell
    // (a file streamed from the database): beginRow, one addUtf8Cell per
    // column, endRow.
    void beginRow();
    void addUtf8Cell(QByteArrayView utf8);
    // Bytes as standard base64 with padding, encoded straight into the
    // buffer (a picture is never copied into a text first). Base64 needs no
    // quotes; in a text column one starting with "+" is guarded as any text.
    void addBase64Cell(QByteArrayView bytes);
    void endRow() { ++rows_; }
    [[nodiscard]] QByteArrayView bytes() const { return {out_.constData(), used_}; }
    [[nodiscard]] qsizetype rowCount() const { return rows_; }
    // The bytes so far, leaving the writer empty for the next rows.
    [[nodiscard]] QByteArray takeBytes();
    // Empties the bytes written so far but keeps their memory: a streamed
    // file reuses one buffer instead of growing a new one after each flush.
    void clearBytes() { used_ = 0; }

    [[nodiscard]] static QByteArray encode(const QList<QStringList>& rows, const std::vector<bool>& textColumns = {});

private:
    [[nodiscard]] bool isTextColumn(qsizetype column) const
    {
        return rows_ > 0 && static_cast<size_t>(column) < textColumns_.size() && textColumns_[size_t(column)];
    }
    // Room for `n` more bytes, to be written through the pointer: one size
    // check per cell instead of one out-of-line append per piece.
    [[nodiscard]] char* extend(qsizetype n);

    std::vector<char> textColumns_;  // bytes, not bits: read for every cell
    QByteArray out_;  // its first used_ bytes are the text; the rest is room
    qsizetype used_ = 0;
    qsizetype rows_ = 0;
    qsizetype cell_ = 0;
};

}  // namespace orvo
