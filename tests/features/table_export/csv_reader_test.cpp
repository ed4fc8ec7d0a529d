// The CSV reader: row ends, quoting, encodings, refusals and limits, and the
// writer's output read back unchanged.
#include "app/features/table_export/spreadsheet/csv_reader.h"
#include "app/features/table_export/spreadsheet/csv_writer.h"
#include "app/features/table_export/spreadsheet/import_cell_text.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace orvo {
namespace {

using Rows = QList<QStringList>;

// Shared by the tables of plain rows and of encodings; the bytes are the raw file content before
// any decoding.
struct ParseCase {
    const char* name;
    QByteArray bytes;
    Rows rows;
};

TEST(CsvReaderTest, RowsAndCells)
{
    // A row end closes a row but does not open another, so "3,4\n" ends with two rows, while an
    // empty line between others is a row with one empty cell. Inside quotes a doubled quote stands
    // for one and line ends are kept as they are. A quote in the middle of an unquoted cell is
    // plain text, and text after a closing quote joins the cell: "ab"c reads as abc.
    const ParseCase cases[] = {
        {"crlf", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"lf", "a,b\n1,2\n3,4\n", {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
        {"cr", "a,b\r1,2\r3,4", {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
        {"quoted", "\"x, y\",\"l1\r\nl2\",\"say \"\"hi\"\"\"\r\n", {{"x, y", "l1\r\nl2", "say \"hi\""}}},
        {"blank line inside", "a\r\n\r\nb", {{"a"}, {""}, {"b"}}},
        {"empty cells", ",,\n", {{"", "", ""}}},
        {"empty text", "", {}},
        {"numbers stay text", "03123456,+9613123456,7.0,0012345678905",
         {{"03123456", "+9613123456", "7.0", "0012345678905"}}},
        {"stray quote kept", "ab\"c,d", {{"ab\"c", "d"}}},
        {"text after closing quote", "\"ab\"c,d", {{"abc", "d"}}},
        {"short rows stay short", "a,b,c\n1\n", {{"a", "b", "c"}, {"1"}}},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(CsvReader::readAll(c.bytes), c.rows) << c.name;
}

TEST(CsvReaderTest, EncodingsByMarkOrContent)
{
    const QString cafe = QString::fromUtf8("Café");
    QByteArray utf16le("\xFF\xFE", 2);
    // Low byte first: é (U+00E9) becomes E9 00 here and 00 E9 in the big-endian copy below.
    for (QChar ch : QStringLiteral("name,") + cafe) utf16le.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    QByteArray utf16be("\xFE\xFF", 2);
    for (QChar ch : QStringLiteral("name,") + cafe) utf16be.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xFF));
    // Without a mark the content decides. E9 opens a three-byte sequence in UTF-8, and with
    // nothing after it the text is not valid UTF-8, so it is read as Latin-1.
    const ParseCase cases[] = {
        {"utf-8 mark", "\xEF\xBB\xBFname,x", {{"name", "x"}}},
        {"utf-8", "name,Caf\xC3\xA9", {{"name", cafe}}},
        {"latin-1", "name,Caf\xE9", {{"name", cafe}}},
        {"utf-16le mark", utf16le, {{"name", cafe}}},
        {"utf-16be mark", utf16be, {{"name", cafe}}},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(CsvReader::readAll(c.bytes), c.rows) << c.name;
}

// Rows, quotes and characters that straddle the reader's chunks, and a
// Latin-1 byte that only appears far into the file.
TEST(CsvReaderTest, LargeFilesReadTheSameAcrossChunks)
{
    const QString cell = QString::fromUtf8("é\"q,\r\nz");
    QByteArray bytes = "h1,h2\r\n";
    const int rows = 20000;
    // Rows take 15 to 19 bytes depending on the digits of i, so a chunk border can fall at
    // different points of a row: inside é, between doubled quotes or between CR and LF.
    for (int i = 0; i < rows; ++i) bytes += "\"\xC3\xA9\"\"q,\r\nz\"," + QByteArray::number(i) + "\r\n";
    Rows read = CsvReader::readAll(bytes);
    // The header makes the extra row. Stopping here on a wrong count keeps the indexing below
    // within range.
    ASSERT_EQ(read.size(), rows + 1);
    for (int i = 0; i < rows; ++i) {
        ASSERT_EQ(read[i + 1], QStringList({cell, QString::number(i)})) << i;
    }

    // The first 200000 bytes fit either encoding; just the very last byte shows that the text is
    // Latin-1.
    QByteArray latin(200000, 'a');
    latin += "\n\xE9";
    read = CsvReader::readAll(latin);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1], QStringList({QString::fromUtf8("é")}));
}

// The message is a part of the expected error text, not the whole of it.
struct RefusalCase {
    const char* name;
    QByteArray bytes;
    SpreadsheetLimits limits;
    const char* message;
};

SpreadsheetLimits limited(qint64 bytes, qint64 rows, int columns, qint64 cellChars)
{
    SpreadsheetLimits limits;
    limits.maxFileBytes = bytes;
    limits.maxRows = rows;
    limits.maxColumns = columns;
    limits.maxCellChars = cellChars;
    return limits;
}

TEST(CsvReaderTest, RefusesBadFilesNamingTheProblem)
{
    const SpreadsheetLimits open;
    // Rows are counted from 0 with the header as row 0. The NUL cases pass their length, because a
    // plain C string would end at the first NUL. An unclosed quote is reported at the row where it
    // opened, and the row limit counts the header too: three lines exceed a limit of 2.
    const RefusalCase cases[] = {
        {"nul", QByteArray("name\r\nab\0c", 10), open, "The file holds a NUL character in row 1"},
        {"utf-16 without a mark", QByteArray("n\0a\0", 4), open, "NUL character in row 0"},
        {"quote never closed", "name\r\nx\r\n\"open,\r\nmore", open, "A quote opened in row 2 is never closed"},
        {"too large", "0123456789", limited(4, 10, 10, 10), "larger than"},
        {"too many rows", "a\nb\nc\n", limited(1000, 2, 10, 10), "more than 2 rows"},
        {"too many columns", "a,b,c", limited(1000, 10, 2, 10), "Row 0 has more than 2 columns"},
        {"cell too long", "a\n12345", limited(1000, 10, 10, 4), "A cell in row 1 is longer than 4"},
    };
    for (const RefusalCase& c : cases) {
        try {
            (void)CsvReader::readAll(c.bytes, c.limits);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test through gtest.
            ADD_FAILURE() << c.name << " was read";
        } catch (const SpreadsheetReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// What the export writes, the import reads back as it was: quoting,
// line ends inside cells, leading zeros and the formula guard.
TEST(CsvReaderTest, ReadsTheWritersOutputBack)
{
    // Texts that already start with an apostrophe are the hard part: "=SUM(A1)" is written as
    // "'=SUM(A1)", so a cell that really holds the latter needs a second apostrophe to stay
    // distinct.
    const QStringList texts = {"=SUM(A1)", "+961 3 123456", "@x", "-5", "Tea, \"green\"\r\nline 2", "03123456",
                               "'quoted", "", "'=SUM(A1)", "''+961", "'"};
    const Rows written = {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}, texts};
    // Every column is flagged as text, with one flag for each of the eleven cells.
    const Rows read = CsvReader::readAll(CsvWriter::encode(written, std::vector<bool>(texts.size(), true)));
    ASSERT_EQ(read.size(), 2);
    QStringList back;
    // The reader returns the guard as part of the cell; taking it off is a separate step.
    for (const QString& cell : read[1]) back << ImportCellText::withoutFormulaGuard(cell);
    EXPECT_EQ(back, texts);
}

}  // namespace
}  // namespace orvo
