// The workbook reader on hand-made workbooks (the parts other programs write)
// and on our own, and the files it refuses.
#include "app/features/table_export/spreadsheet/xlsx_reader.h"
#include "app/features/table_export/spreadsheet/xlsx_workbook.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace orvo {
namespace {

using Entries = QList<QPair<QString, QByteArray>>;

// The package's entry point: this relationship is what leads to xl/workbook.xml.
const QByteArray kRootRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

// A workbook whose first sheet is "data.xml" through rId7, with a second
// sheet after it and the shared strings named by an absolute target.
Entries workbookWith(const QByteArray& sheetData, const QByteArray& sharedStrings = {})
{
    // The ids are crossed on purpose: the first sheet uses rId7, while rId1 and sheet1.xml belong
    // to the second. A reader that picks the first id or the usual file name would return "wrong
    // sheet".
    const QByteArray workbook =
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId7\"/><sheet name=\"Other\" sheetId=\"2\" r:id=\"rId1\"/>"
        "</sheets></workbook>";
    // The sheet targets are relative to xl/, while the strings' target starts with a slash and
    // counts from the package root. The strings part also has an unusual name, so it can be found
    // through its relationship alone.
    const QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "worksheet\" Target=\"worksheets/data.xml\"/>"
        "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "sharedStrings\" Target=\"/xl/strings.xml\"/></Relationships>";
    const QByteArray sheetHead =
        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // The order is relied on elsewhere: tests replace the workbook at index 1 and the data sheet
    // at index 4, and writeStreamedZip() copies the first four as they are.
    Entries entries{{"_rels/.rels", kRootRels},
                    {"xl/workbook.xml", workbook},
                    {"xl/_rels/workbook.xml.rels", rels},
                    {"xl/worksheets/sheet1.xml", sheetHead + "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\">"
                                                              "<is><t>wrong sheet</t></is></c></row></sheetData></worksheet>"},
                    {"xl/worksheets/data.xml", sheetHead + "<sheetData>" + sheetData + "</sheetData></worksheet>"}};
    // Without strings the part is left out although the relationships still name it, and such a
    // workbook must read as long as no cell refers to a shared string.
    if (!sharedStrings.isEmpty())
        entries.append({"xl/strings.xml", "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
                                          "spreadsheetml/2006/main\">" + sharedStrings + "</sst>"});
    return entries;
}

// Writes the entries in the given order, encrypted when a password is passed. A failed open is
// recorded as a test failure, but writing goes on.
QString writeZip(const QString& path, const Entries& entries, const char* password = nullptr)
{
    QuaZip zip(path);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto& [name, bytes] : entries) {
        QuaZipFile file(&zip);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), password));
        file.write(bytes);
        // The zip can write one entry at a time, so this one must be closed before the next is
        // opened.
        file.close();
    }
    // Closing writes the zip's directory at the end of the file, without which no reader can open
    // it.
    zip.close();
    return path;
}

TEST(XlsxReaderTest, ReadsTheFirstSheetsCellsAsTexts)
{
    QTemporaryDir dir;
    // Index 1 is built from formatted runs that must join to "Café", without the "x" of its
    // phonetic hint. Index 2 begins with a blank that has to survive.
    const QByteArray strings = "<si><t>name</t></si><si><r><t>Caf</t></r><r><rPr><b/></rPr><t>é</t></r>"
                               "<rPh><t>x</t></rPh></si><si><t xml:space=\"preserve\"> 03123456</t></si>";
    // Gaps are part of the data: B1, A4 and the whole of row 3 are absent and must come back as
    // empty texts or an empty row. E4 is present without a value, so it still adds a trailing
    // empty text. D2 is in scientific notation and must read as the plain digits 1234567890500.
    const QByteArray rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>price</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"b\"><v>1</v></c>"
        "<c r=\"C2\"><f>SUM(A9:A10)</f><v>12.5</v></c><c r=\"D2\"><v>1.2345678905E+12</v></c></row>"
        "<row r=\"4\"><c r=\"B4\" t=\"s\"><v>2</v></c><c r=\"C4\" t=\"str\"><f>A1&amp;\"x\"</f><v>namex</v></c>"
        "<c r=\"D4\" t=\"b\"><v>0</v></c><c r=\"E4\"/></row>";
    const QString path = writeZip(dir.filePath("products.xlsx"), workbookWith(rows, strings));
    const QList<QStringList> expected = {
        {"name", "", "price"},
        {QString::fromUtf8("Café"), "true", "12.5", "1234567890500"},
        {},
        {"", " 03123456", "namex", "false", ""},
    };
    EXPECT_EQ(XlsxReader::readAll(path), expected);
}

TEST(XlsxReaderTest, ReadsOurOwnWorkbooksBack)
{
    QTemporaryDir dir;
    // Texts that a careless round trip would change: one that looks like a formula, one with
    // leading zeros, and "_x0041_", which has the form of an escape for the letter A but is meant
    // literally. Character 1 cannot stand in XML at all, so it has to travel as an escape.
    const QList<QStringList> rows = {{"id", "name", "barcode"},
                                     {"p1", "=SUM(A1)", "0012345678905"},
                                     {"p2", QString::fromUtf8("شاي"), "+9613123456"},
                                     {QString::fromUtf8("€ 5 😀"), "_x0041_ x\x01y", "a&b<c>"}};
    XlsxWorkbook book(dir.filePath("contacts.xlsx"));
    book.addSheet("Contacts");
    for (const QStringList& row : rows) book.addRow(row);
    // The workbook has to be closed before it is read, as the file is not in place under its name
    // until then.
    book.close();
    EXPECT_EQ(XlsxReader::readAll(dir.filePath("contacts.xlsx")), rows);
}

// A single cell at the sheet's last row and column: every row before it comes
// empty and only that row is padded, to its own last cell.
TEST(XlsxReaderTest, FarCellPadsOnlyItsOwnRow)
{
    QTemporaryDir dir;
    // XFD is column 24 * 676 + 6 * 26 + 4 = 16384, so this one small cell implies 1,048,575 empty
    // rows before it and 16,383 empty cells beside it.
    const QString path = writeZip(dir.filePath("far.xlsx"),
                                  workbookWith("<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>x</t>"
                                               "</is></c></row>"));
    // Reads row by row into one reused list, so the million rows are never held together as
    // readAll() would hold them.
    XlsxReader reader(path);
    QStringList row;
    qint64 rows = 0;
    qsizetype widest = 0;
    while (reader.next(row)) {
        ++rows;
        widest = std::max(widest, row.size());
        // An assertion that stops the test at the first wrong row; an expectation could report a
        // million failures.
        if (rows < 1048576) { ASSERT_TRUE(row.isEmpty()) << rows; }
    }
    EXPECT_EQ(rows, 1048576);
    EXPECT_EQ(widest, 16384);
    // Looks at the list after next() has returned false, so it relies on that last call leaving
    // the final row in place.
    EXPECT_EQ(row.back(), "x");
}

// One workbook that must be refused. The file is made by a function rather than in advance, so
// each case writes into a folder of its own, and the message is a fragment of the expected
// refusal.
struct RefusedCase {
    const char* name;
    std::function<QString(const QTemporaryDir&)> make;
    SpreadsheetLimits limits;
    const char* message;
};

// The file is closed on return, so a caller can read the path at once.
QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The default limits with one bound changed, so that a case can state its limit within the table
// and no other bound is tightened.
SpreadsheetLimits entryLimit(qint64 bytes)
{
    SpreadsheetLimits limits;
    limits.maxEntryBytes = bytes;
    return limits;
}

// The same for the column bound; the value is the last column allowed, so 2 admits B and refuses
// C.
SpreadsheetLimits columnLimit(int columns)
{
    SpreadsheetLimits limits;
    limits.maxColumns = columns;
    return limits;
}

TEST(XlsxReaderTest, RefusesBrokenAndHostileWorkbooks)
{
    // About 119,000 bytes of XML against the entry limit of 65,536 used below. The rows are nearly
    // alike and deflate well, so the size that matters is the one after inflating.
    const QByteArray manyRows = [] {
        QByteArray rows;
        for (int r = 1; r <= 2000; ++r) rows += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"inlineStr\"><is><t>abc</t></is></c></row>";
        return rows;
    }();
    const RefusedCase cases[] = {
        {"csv named .xlsx", [](const QTemporaryDir& d) { return writeBytes(d.filePath("a.xlsx"), "name,barcode\r\nTea,1"); },
         {}, "not an .xlsx workbook"},
        {"truncated",
         [](const QTemporaryDir& d) {
             // A valid workbook is written first and then cut to 300 bytes, which loses the zip
             // directory at its end while the start still looks like a zip.
             const QString whole = writeZip(d.filePath("whole.xlsx"), workbookWith("<row r=\"1\"/>"));
             QFile file(whole);
             file.open(QIODevice::ReadOnly);
             return writeBytes(d.filePath("cut.xlsx"), file.readAll().left(300));
         },
         {}, "not an .xlsx workbook"},
        {"encrypted container",
         [](const QTemporaryDir& d) {
             // Eight leading bytes and 504 zeros make 512 bytes. There is nothing else to go by,
             // so the reader must recognise a password-protected workbook from its first bytes.
             return writeBytes(d.filePath("e.xlsx"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
         },
         {}, "password-protected"},
        {"encrypted entries",
         [](const QTemporaryDir& d) { return writeZip(d.filePath("p.xlsx"), workbookWith("<row r=\"1\"/>"), "secret"); },
         {}, "password-protected"},
        {"nested entities",
         [](const QTemporaryDir& d) {
             // Index 4 is the data sheet. The entities would expand to just twelve letters, so it
             // is the declaration itself that is refused, not the size of the result.
             Entries entries = workbookWith("");
             entries[4].second = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                                 "<worksheet><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>&b;</t></is></c></row>"
                                 "</sheetData></worksheet>";
             return writeZip(d.filePath("bomb.xlsx"), entries);
         },
         {}, "document type declaration"},
        {"missing shared string",
         [](const QTemporaryDir& d) {
             // The table holds one string, at index 0, so the index 99999 has no entry and must be
             // refused instead of read as an empty text.
             return writeZip(d.filePath("s.xlsx"),
                             workbookWith("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>99999</v></c></row>", "<si><t>a</t></si>"));
         },
         {}, "Row 0 names shared string 99999"},
        // Rows are named as the import report names them: the header is row 0.
        {"a cell past the column bound in the sheet's second row",
         [](const QTemporaryDir& d) {
             // C2 lies in column 3, one past the bound of 2. The row before it is within the
             // bound, which shows that the message names the row at fault and not simply the
             // first.
             return writeZip(d.filePath("wide.xlsx"),
                             workbookWith("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                          "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"C2\"><v>3</v></c></row>"));
         },
         columnLimit(2), "Row 1 has a cell past column 2"},
        {"entry inflating past the limit",
         [manyRows](const QTemporaryDir& d) { return writeZip(d.filePath("big.xlsx"), workbookWith(manyRows)); },
         entryLimit(64 * 1024), "inflates past"},
        {"no sheet",
         [](const QTemporaryDir& d) {
             // Index 1 is the workbook part; its sheet list is replaced by an empty one while the
             // other parts stay.
             Entries entries = workbookWith("");
             entries[1].second = "<?xml version=\"1.0\"?><workbook><sheets/></workbook>";
             return writeZip(d.filePath("n.xlsx"), entries);
         },
         {}, "has no sheet"},
    };
    for (const RefusedCase& c : cases) {
        // A new folder for each case, removed with its files at the end of the turn.
        QTemporaryDir dir;
        const QString path = c.make(dir);
        try {
            (void)XlsxReader::readAll(path, c.limits);
            ADD_FAILURE() << c.name << " was read";
        } catch (const SpreadsheetReadError& e) {
            // The whole message goes into the failure text, so a refusal for another reason can be
            // seen in the test's output.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// The workbook parts of workbookWith() with the sheet and the shared strings
// written piece by piece, so a hostile entry hundreds of MB long stays small
// on disk and in the test's memory.
QString writeStreamedZip(const QString& path, const std::function<void(QuaZipFile&)>& sheetData,
                         const std::function<void(QuaZipFile&)>& sharedStrings = {})
{
    // Supplies the first four parts; the fifth, the data sheet, is left out here and streamed
    // below instead.
    Entries parts = workbookWith("");
    QuaZip zip(path);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    // Opens one entry, lets the callback write its content and closes it. The callback runs before
    // this returns, which is why the callers can capture their locals by reference.
    const auto entry = [&zip](const QString& name, const std::function<void(QuaZipFile&)>& write) {
        QuaZipFile file(&zip);
        // The fastest deflate: these entries are long and all alike.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, 1));
        write(file);
        file.close();
    };
    for (int i = 0; i < 4; ++i) entry(parts[i].first, [&](QuaZipFile& f) { f.write(parts[i].second); });
    entry(QStringLiteral("xl/worksheets/data.xml"), [&](QuaZipFile& f) {
        f.write("<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<sheetData>");
        sheetData(f);
        f.write("</sheetData></worksheet>");
    });
    // An empty function means that no strings part is written, as with empty bytes in
    // workbookWith().
    if (sharedStrings) {
        entry(QStringLiteral("xl/strings.xml"), [&](QuaZipFile& f) {
            f.write("<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
            sharedStrings(f);
            f.write("</sst>");
        });
    }
    zip.close();
    return path;
}

// Small files whose reading would cost gigabytes or hours: each is refused
// early, by the bound that names it.
TEST(XlsxReaderTest, RefusesWorkbooksWhoseReadingCostIsUnbounded)
{
    const QByteArray firstRow = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c></row>";
    const struct {
        const char* name;
        std::function<QString(const QTemporaryDir&)> make;
        const char* message;
    } cases[] = {
        {"300 MB of blanks between two cells",
         [&](const QTemporaryDir& d) {
             // The blanks stand between two rows, where they mean nothing, yet a parser would
             // gather all 300 MB as one piece of text. The bound of 8 MB stops it long before
             // that.
             return writeStreamedZip(d.filePath("blanks.xlsx"), [&](QuaZipFile& f) {
                 f.write(firstRow);
                 const QByteArray blanks(1024 * 1024, ' ');
                 for (int i = 0; i < 300; ++i) f.write(blanks);
                 f.write("<row r=\"2\"/>");
             });
         },
         "holds one piece of XML (a text, a tag or blanks) longer than 8 MB"},
        {"3.9 million shared strings of 100 characters",
         [&](const QTemporaryDir& d) {
             return writeStreamedZip(
                 d.filePath("strings.xlsx"), [&](QuaZipFile& f) { f.write(firstRow); },
                 [](QuaZipFile& f) {
                     // One string takes 116 bytes of XML. Blocks of 1000, written 3900 times, give
                     // 390 million characters against the bound of 64 million, while the test
                     // holds a single block of 116 KB.
                     const QByteArray one = "<si><t>" + QByteArray(100, 'w') + "</t></si>";
                     QByteArray block;
                     for (int i = 0; i < 1000; ++i) block += one;
                     for (int i = 0; i < 3900; ++i) f.write(block);
                 });
         },
         "shared strings hold more than 64 million characters"},
        {"a cell at column XFD in each of 1,048,576 rows",
         [&](const QTemporaryDir& d) {
             return writeStreamedZip(d.filePath("far.xlsx"), [](QuaZipFile& f) {
                 // Rows without numbers follow each other; the cell's letters name its column.
                 QByteArray block;
                 // Each row needs 16,383 empty cells before its one text, so 1024 * 1024 rows
                 // would ask for about 17 billion. No single row breaks the column bound; it is
                 // the sum over the rows that must be limited.
                 for (int r = 0; r < 1024; ++r) block += "<row><c r=\"XFD1\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
                 for (int i = 0; i < 1024; ++i) f.write(block);
             });
         },
         "million empty cells"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = c.make(dir);
        // Confirms that the file really is small on disk, so a check of its size alone would not
        // be what refuses it.
        EXPECT_LT(QFileInfo(path).size(), 8 * 1024 * 1024) << c.name;
        try {
            // The constructor belongs inside the try as well, since a refusal may come while the
            // workbook is opened or while its rows are read. The rows are dropped as they come,
            // which keeps the test's own memory low.
            XlsxReader reader(path);
            QStringList row;
            while (reader.next(row)) {
            }
            ADD_FAILURE() << c.name << " was read";
        } catch (const SpreadsheetReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// Just inside each bound a workbook still reads.
TEST(XlsxReaderTest, ReadsWorkbooksJustInsideTheCostBounds)
{
    QTemporaryDir dir;
    SpreadsheetLimits limits;
    // Leaves room above the 200 KB text in D1; the last check lowers it below that text.
    limits.maxTokenBytes = 320 * 1024;
    // Ten strings of four characters, "s100" to "s109", where each also counts 16 on top of its
    // length: 200 in all, exactly the bound.
    limits.maxSharedStringChars = 10 * (4 + 16);
    limits.maxPaddedCells = 2;  // B1 and C1
    QByteArray strings;
    for (int i = 0; i < 10; ++i) strings += "<si><t>s" + QByteArray::number(100 + i) + "</t></si>";
    const QString path = writeZip(
        dir.filePath("inside.xlsx"),
        workbookWith("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>" +
                         QByteArray(200 * 1024, 'x') + "</t></is></c></row>",
                     strings));
    const QList<QStringList> rows = XlsxReader::readAll(path, limits);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].size(), 4);
    // The cell's index 9 is the last of the ten strings, so the table was read to its end.
    EXPECT_EQ(rows[0][0], "s109");
    EXPECT_EQ(rows[0][3].size(), 200 * 1024);

    // Lowers one bound by 1 and leaves the others as they were: 199 for the strings, then 1 for
    // the padding. The refusal can then come from that bound alone, which shows that the first
    // read was exactly at the limit.
    for (auto tighter : {&SpreadsheetLimits::maxSharedStringChars, &SpreadsheetLimits::maxPaddedCells}) {
        SpreadsheetLimits less = limits;
        less.*tighter -= 1;
        EXPECT_THROW((void)XlsxReader::readAll(path, less), SpreadsheetReadError);
    }
    SpreadsheetLimits shortToken = limits;
    // The text of 200 KB lies between this bound and the 320 KB that passed. The margin is wide on
    // both sides, so this does not pin the exact byte at which a piece becomes too long.
    shortToken.maxTokenBytes = 128 * 1024;
    EXPECT_THROW((void)XlsxReader::readAll(path, shortToken), SpreadsheetReadError);
}

}  // namespace
}  // namespace orvo
