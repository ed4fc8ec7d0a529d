// Files crafted to hand the importer far more text than a shop's catalogue
// ever holds: a row of huge cells, a small workbook whose shared strings are
// named by many cells, and a CSV row of huge cells. Each is refused by the
// check pass with a message and nothing is written; each stops reading at its
// bound, so the reader never holds the file's text.
#include "app/data/app_database.h"
#include "app/features/table_export/services/table_import_job.h"
#include "base/sqlite/connection.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zlib.h>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <vector>

namespace orvo {
namespace {

using Writer = std::function<void(QIODevice&)>;

// A workbook of one sheet whose rows `rows` writes, with the shared strings
// `strings` writes; every part is streamed, so nothing large is held.
QString writeWorkbook(const QString& path, const Writer& rows, const Writer& strings)
{
    QuaZip zip(path);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    // Writes one part of the zip and closes it before the next is opened, since the archive takes
    // one entry at a time while writing.
    const auto entry = [&zip](const char* name, const Writer& write) {
        QuaZipFile file(&zip);
        // Strongest compression: long runs of one letter shrink to almost nothing, which keeps the
        // crafted files small on disk.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name)), nullptr, 0, Z_DEFLATED, 9));
        write(file);
        file.close();
    };
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    entry("xl/workbook.xml", [&](QIODevice& f) {
        f.write("<workbook " + ns + " xmlns:r=\"" + rel + "\"><sheets><sheet name=\"P\" sheetId=\"1\" r:id=\"rId1\"/>"
                "</sheets></workbook>");
    });
    entry("xl/_rels/workbook.xml.rels", [&](QIODevice& f) {
        f.write("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
                "</Relationships>");
    });
    entry("xl/worksheets/sheet1.xml", [&](QIODevice& f) {
        // The header row is row 1 and holds 11 characters of text, so the rows a caller writes
        // start at 2.
        f.write("<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c>"
                "<c r=\"B1\" t=\"inlineStr\"><is><t>barcode</t></is></c></row>");
        rows(f);
        f.write("</sheetData></worksheet>");
    });
    entry("xl/sharedStrings.xml", [&](QIODevice& f) {
        f.write("<sst " + ns + ">");
        strings(f);
        f.write("</sst>");
    });
    // Closing writes the zip's directory; the path is handed back only after that, when the file
    // can be opened.
    zip.close();
    return path;
}

// One shared string of `chars` characters.
Writer oneSharedString(qint64 chars)
{
    return [chars](QIODevice& f) {
        f.write("<si><t>");
        const QByteArray block(1024 * 1024, 'w');
        // Writes whole blocks of 1 MiB and a shorter last one. For 10,000,000 characters that is 9
        // blocks, 9,437,184 characters, and then 562,816.
        for (qint64 left = chars; left > 0; left -= block.size()) f.write(block.left(qMin<qint64>(left, block.size())));
        f.write("</t></si>");
    };
}

class ImportTextBoundsTest : public ::testing::Test {
protected:
    void SetUp() override { db_ = AppDatabase::open(dir_.filePath("business.db")); }

    // The check pass's refusal, or "imported" when the file went in.
    QString importRefusal(const QString& path, FileFormat format, const SpreadsheetLimits& limits = {})
    {
        ImportFileRequest request;
        request.path = path;
        request.format = format;
        request.kind = ImportKind::products;
        // Given here and not read from the file, so a refusal comes from the import run itself.
        request.headers = {QStringLiteral("name"), QStringLiteral("barcode")};
        request.mapping = ColumnMapping::preselect(request.headers, ColumnMapping::fields(ImportKind::products));
        // Only a reader's refusal becomes text; any other exception leaves this method and fails
        // the test.
        try {
            (void)TableImportJob::run(*db_, request, {}, {}, limits);
            return QStringLiteral("imported");
        } catch (const SpreadsheetReadError& e) {
            return QString::fromUtf8(e.what());
        }
    }
    qint64 products() { return db_->connection().queryValue("SELECT count(*) FROM products")->integer(); }

    // Declared before db_, so the database is closed before its directory is deleted.
    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> db_;
};

// Files crafted as an attacker would: each small on disk, each handing on
// far more text than any catalogue holds.
struct CraftedFile {
    const char* name;
    // Called when a test reaches the case. The tests remove each file before making the next, so
    // one at a time takes up disk space.
    std::function<QString()> make;
    FileFormat format;
    // Shows that the input really is small: the workbooks must stay within 1 MiB or less, while
    // the CSV, which is not compressed, gets 300 MiB.
    qint64 maxBytesOnDisk;
    // The start of the expected refusal; the tests compare with startsWith, so the reader may add
    // more after it.
    QString message;
};

// The returned functions keep the pointer, so the directory must outlive the list.
std::vector<CraftedFile> craftedFiles(const QTemporaryDir* dir)
{
    // Row 1 is the first row under the header, whose own text is only 11 characters.
    const QString rowTooLong = QStringLiteral("Row 1 holds more than 1 million characters of text; the file was not imported");
    const QString fileTooLong = QStringLiteral("The file holds more than 64 million characters of text");
    // A text that long is one piece of XML: refused before it is held whole.
    const QString pieceTooLong = QStringLiteral("The workbook's %1 holds one piece of XML (a text, a tag or blanks) longer "
                                                "than 8 MB");
    return {
        {"one row of 26 inline cells of 15 million characters",
         [dir] {
             return writeWorkbook(
                 dir->filePath("wide.xlsx"),
                 [](QIODevice& f) {
                     const QByteArray chunk(1024 * 1024, 'x');
                     f.write("<row r=\"2\">");
                     // Each cell is a single text of 15 MiB, so the first one already passes the 8
                     // MB bound on a piece of XML. Unpacked, the row would be 390 MiB.
                     for (char column = 'A'; column <= 'Z'; ++column) {
                         f.write(QByteArray("<c r=\"") + column + "2\" t=\"inlineStr\"><is><t>");
                         for (int i = 0; i < 15; ++i) f.write(chunk);
                         f.write("</t></is></c>");
                     }
                     f.write("</row>");
                 },
                 oneSharedString(1));
         },
         FileFormat::excel, 1024 * 1024, pieceTooLong.arg(QStringLiteral("xl/worksheets/sheet1.xml"))},
        {"a 900,000-character shared string named once in each of 334 rows",
         [dir] {
             return writeWorkbook(
                 dir->filePath("repeated.xlsx"),
                 [](QIODevice& f) {
                     // Each row holds 900,000 characters, which is under the row bound, so only
                     // the running total can stop this file: 72 rows already make 64.8 million.
                     for (int r = 2; r <= 335; ++r)
                         f.write("<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                                 "\" t=\"s\"><v>0</v></c></row>");
                 },
                 oneSharedString(900'000));
         },
         FileFormat::excel, 16 * 1024, fileTooLong},
        {"a 10-million-character shared string named by 2,000,000 cells",
         [dir] {
             return writeWorkbook(
                 dir->filePath("named.xlsx"),
                 [](QIODevice& f) {
                     // The cells carry no reference and are taken in order. The same 2,000 are
                     // written for each of 1,000 rows, and the 10-million-character string is
                     // refused as one piece of XML.
                     QByteArray cells;
                     for (int i = 0; i < 2000; ++i) cells += "<c t=\"s\"><v>0</v></c>";
                     for (int r = 2; r <= 1001; ++r) f.write("<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>");
                 },
                 oneSharedString(10'000'000));
         },
         FileFormat::excel, 1024 * 1024, pieceTooLong.arg(QStringLiteral("xl/sharedStrings.xml"))},
        {"a 900,000-character shared string named by 2,000,000 cells",
         [dir] {
             return writeWorkbook(
                 dir->filePath("named_often.xlsx"),
                 [](QIODevice& f) {
                     // The same sheet with a string short enough to pass as a piece of XML. It
                     // counts at each cell that names it, so two cells make 1.8 million characters
                     // and break the row bound.
                     QByteArray cells;
                     for (int i = 0; i < 2000; ++i) cells += "<c t=\"s\"><v>0</v></c>";
                     for (int r = 2; r <= 1001; ++r) f.write("<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>");
                 },
                 oneSharedString(900'000));
         },
         FileFormat::excel, 1024 * 1024, rowTooLong},
        {"a CSV row of 15 cells of 16 million characters",
         [dir] {
             QFile file(dir->filePath("wide.csv"));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("name,barcode\n");
             const QByteArray chunk(1024 * 1024, 'c');
             // 240 MiB in one row, under the 300 MiB allowed on disk; the first cell of 16 MiB is
             // already past the row bound.
             for (int cell = 0; cell < 15; ++cell) {
                 if (cell > 0) file.write(",");
                 for (int i = 0; i < 16; ++i) file.write(chunk);
             }
             file.write("\n");
             return file.fileName();
         },
         FileFormat::csv, 300LL * 1024 * 1024, rowTooLong},
    };
}

TEST_F(ImportTextBoundsTest, FilesHandingOnTooMuchTextAreRefusedWithNothingImported)
{
    for (const CraftedFile& c : craftedFiles(&dir_)) {
        const QString path = c.make();
        EXPECT_LT(QFileInfo(path).size(), c.maxBytesOnDisk) << c.name;
        const QString refusal = importRefusal(path, c.format);
        EXPECT_TRUE(refusal.startsWith(c.message)) << c.name << ": " << refusal.toStdString();
        EXPECT_EQ(products(), 0) << c.name;
        // Removed inside the loop so that the large files do not pile up.
        QFile::remove(path);
    }
}

// Each crafted file imported by a process of its own under /usr/bin/time:
// refused with its message while holding a small part of what it hands on.
TEST_F(ImportTextBoundsTest, CraftedFilesAreRefusedWithinBoundedMemory)
{
    const QString time = QStringLiteral("/usr/bin/time");
    if (!QFileInfo(time).isExecutable()) GTEST_SKIP() << "no /usr/bin/time to measure with";
    // 307,200 KB for the whole process. Holding the first workbook's 390 MiB of unpacked text
    // would break it by itself.
    constexpr qint64 kPeakLimitKb = 300 * 1024;
    const QRegularExpression peakLine(QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)"));
    // The elapsed time is only printed, not checked, as it depends on the machine.
    const QRegularExpression elapsedLine(QStringLiteral("Elapsed \\(wall clock\\)[^\\n]*: ([0-9:.]+)"));
    for (const CraftedFile& c : craftedFiles(&dir_)) {
        const QString path = c.make();
        QProcess probe;
        // With -v, time writes its measurements to standard error while the probe's verdict goes
        // to standard output, so the two are read apart.
        probe.start(time, {QStringLiteral("-v"), QStringLiteral(ORVO_IMPORT_MEMORY_PROBE), path,
                           c.format == FileFormat::csv ? QStringLiteral("csv") : QStringLiteral("excel")});
        // Waits without a time limit; QProcess would otherwise give up after 30 seconds.
        ASSERT_TRUE(probe.waitForFinished(-1)) << c.name;
        const QString said = QString::fromUtf8(probe.readAllStandardOutput());
        const QString measured = QString::fromUtf8(probe.readAllStandardError());
        // The probe exits with 0 for a refusal as well as for an import, so this shows only that
        // it ran to its end; the verdict is in its output.
        EXPECT_EQ(probe.exitCode(), 0) << c.name << ": " << measured.toStdString();
        EXPECT_TRUE(said.startsWith(QStringLiteral("refused: ") + c.message)) << c.name << ": " << said.toStdString();
        const auto peak = peakLine.match(measured);
        ASSERT_TRUE(peak.hasMatch()) << measured.toStdString();
        const qint64 peakKb = peak.captured(1).toLongLong();
        EXPECT_LT(peakKb, kPeakLimitKb) << c.name;
        std::cout << c.name << ": " << QFileInfo(path).size() / 1024 << " KB on disk, peak " << peakKb / 1024
                  << " MB resident, " << elapsedLine.match(measured).captured(1).toStdString() << " elapsed\n";
        QFile::remove(path);
    }
}

// Text up to each bound goes in; one character past it is refused. The
// shared string counts at each of its cells.
TEST_F(ImportTextBoundsTest, TextUpToTheBoundsIsImported)
{
    // The expected total is added up while the rows are written: 11 for the header, 8 rows of 21
    // and 3 rows of 22, which makes 245.
    qint64 fileChars = 4 + 7;  // the header row
    const QString path = writeWorkbook(
        dir_.filePath("inside.xlsx"),
        [&](QIODevice& f) {
            for (int r = 2; r <= 12; ++r) {
                const QByteArray barcode = QByteArray::number(r);
                f.write("<row r=\"" + barcode + "\"><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>" + barcode +
                        "</t></is></c></row>");
                // The 20 characters of the shared string count again in each row. writeWorkbook
                // runs this function before it returns, so the total is complete when the limits
                // are set.
                fileChars += 20 + barcode.size();
            }
        },
        oneSharedString(20));
    SpreadsheetLimits limits;
    // The longest rows are 10 to 12: the shared 20 characters and a barcode of two digits.
    limits.maxRowChars = 22;
    limits.maxFileChars = fileChars;
    // Lowers one bound at a time by one, to 21 per row or 244 for the file, and leaves the other
    // exact, so each refusal is due to the bound that was lowered.
    for (auto tighter : {&SpreadsheetLimits::maxRowChars, &SpreadsheetLimits::maxFileChars}) {
        SpreadsheetLimits less = limits;
        less.*tighter -= 1;
        EXPECT_NE(importRefusal(path, FileFormat::excel, less), QStringLiteral("imported"));
        EXPECT_EQ(products(), 0);
    }
    // Runs after the refusals, which must have left the table empty, so the 11 products counted
    // next are rows 2 to 12 of this import.
    EXPECT_EQ(importRefusal(path, FileFormat::excel, limits), QStringLiteral("imported"));
    EXPECT_EQ(products(), 11);
}

}  // namespace
}  // namespace orvo
