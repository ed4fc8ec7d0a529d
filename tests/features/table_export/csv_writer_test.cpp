/*
 * Compares the CSV writer's output byte for byte with expected text: quoting, row ends, encoding,
 * the guard against formulas and pictures as Base64. Most checks go through CsvWriter::encode,
 * which takes whole rows and optional flags that mark the text columns. The picture test drives a
 * CsvWriter object instead, where a row is opened, filled cell by cell and closed before the bytes
 * are read.
 */
#include "app/features/table_export/spreadsheet/csv_writer.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(CsvWriterTest, QuotesOnlyWhatNeedsIt)
{
    const struct {
        const char* cell;
        const char* written;
    } cases[] = {
        {"plain text", "plain text"},  {"a,b", "\"a,b\""},       {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line\nbreak", "\"line\nbreak\""}, {"cr\rhere", "\"cr\rhere\""}, {"", ""},
        {"مرحبا", "مرحبا"},           {"'quoted'", "'quoted'"},
        {"Café, \"😀\" ok", "\"Café, \"\"😀\"\" ok\""},  {"a😀b", "a😀b"},
    };
    for (const auto& c : cases) {
        const QByteArray out = CsvWriter::encode({{QString::fromUtf8(c.cell)}});
        EXPECT_EQ(out, QByteArray(c.written)) << c.cell;
    }
}

TEST(CsvWriterTest, RowsJoinedByCrLfWithNoneAfterTheLastAndNoBom)
{
    EXPECT_EQ(CsvWriter::encode({{"id", "name"}}), QByteArray("id,name"));
    // The row ends in a comma because its last cell is empty; without it the row would read back
    // one cell short.
    EXPECT_EQ(CsvWriter::encode({{"id", "name"}, {"1", "Tea"}, {"2", ""}}), QByteArray("id,name\r\n1,Tea\r\n2,"));
    EXPECT_FALSE(CsvWriter::encode({{QString::fromUtf8("é")}}).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(CsvWriter::encode({{QString::fromUtf8("é")}}), QByteArray("\xC3\xA9"));
}

TEST(CsvWriterTest, TextCellsThatASpreadsheetWouldRunGetAnApostrophe)
{
    // Column 0 is a text column, column 1 a number column.
    const std::vector<bool> text{true, false};
    // The guard looks at the first character of a text cell, so "a=b" stays as it is, and number
    // cells keep their minus. It is added before quoting and ends up inside the quotes: "=a,b"
    // becomes "'=a,b" in quotes. "'=x" gets a second apostrophe, which lets a reader take one off
    // and restore it, while "'hello" needs none.
    const struct {
        const char* textCell;
        const char* numberCell;
        const char* written;
    } cases[] = {
        {"=SUM(A1)", "-5.0", "'=SUM(A1),-5.0"},
        {"+961 3 123456", "12.0", "'+961 3 123456,12.0"},
        {"@x", "1e+21", "'@x,1e+21"},
        {"-minus", "-1", "'-minus,-1"},
        {"\tTab", "0", "'\tTab,0"},
        {"\rcr", "0", "\"'\rcr\",0"},
        {"=a,b", "0", "\"'=a,b\",0"},
        {"a=b", "0", "a=b,0"},
        {"'=x", "0", "''=x,0"},
        {"'hello", "0", "'hello,0"},
        {"", "", ","},
    };
    for (const auto& c : cases) {
        const QByteArray out = CsvWriter::encode({{"name", "price"}, {c.textCell, c.numberCell}}, text);
        EXPECT_EQ(out, QByteArray("name,price\r\n") + c.written) << c.textCell;
    }
    // The header row is the program's own text and never guarded.
    EXPECT_EQ(CsvWriter::encode({{"-header"}}, {true}), QByteArray("-header"));
}

// Pictures are encoded into the buffer by the writer itself: every tail
// length, every digit, and the guard of a text column's cell starting "+".
TEST(CsvWriterTest, PicturesAreWrittenAsStandardBase64)
{
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) everyByte += char(b);
    // Lengths 0 to 6 cover each padding: "f" gives "Zg==", "fo" gives "Zm8=" and "foo" needs none.
    // The byte F8 starts with the bits 111110, which is 62 or "+" in Base64, so the last sample
    // triggers the guard.
    const QByteArray samples[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar", everyByte,
                                  everyByte.repeated(80) + "xy", QByteArray("\xF8\x01")};
    for (const QByteArray& bytes : samples) {
        for (const bool textColumn : {false, true}) {
            CsvWriter writer({false, textColumn});
            writer.addRow({"id", "image"});
            writer.beginRow();
            writer.addUtf8Cell("1");
            writer.addBase64Cell(bytes);
            writer.addUtf8Cell("after");
            writer.endRow();
            const QByteArray base64 = bytes.toBase64();
            // Of the characters that call for a guard, Base64 can start with "+" alone; "=" is
            // padding and comes last.
            const QByteArray guard = textColumn && base64.startsWith('+') ? "'" : "";
            EXPECT_EQ(writer.bytes(), "id,image\r\n1," + guard + base64 + ",after") << bytes.size() << textColumn;
        }
    }
}

}  // namespace
}  // namespace orvo
