// The .xls reader on workbooks a spreadsheet program wrote (samples/), and
// the files and formats it refuses.
#include "app/features/table_export/spreadsheet/xls_formula_cells.h"
#include "app/features/table_export/spreadsheet/xls_reader.h"

#include <QFile>
#include <QTemporaryDir>

#include <QtEndian>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Joins the samples folder, a path the build defines, with a file name. The name goes through
// Latin-1, so it has to stay plain ASCII.
QString xlsSample(const char* name)
{
    return QStringLiteral(ORVO_TABLE_SAMPLES "/") + QLatin1String(name);
}

TEST(XlsReaderTest, ProductsSheetReadsAsTexts)
{
    const QList<QStringList> rows = XlsReader::readAll(xlsSample("products.xls"));
    // Rows are not padded to the header's width: the third row stops at its fifth cell, while the
    // last runs to twelve, with "far" at index 8 (column I). The blank sheet row stays as an empty
    // list, so the rows after it keep their numbers.
    const QList<QStringList> expected{
        {"Name", "Barcode", "Price", "Cost", "Stock", "Expiry Date"},
        {"Café Latte", "0012345678905", "12.5", "7", "3", "2024-03-15"},
        // A barcode stored as a number; formulas give their cached values.
        {"شاي أخضر", "1234567890123", "1250.5", "625.25", "7"},
        {},
        {"Far Cell", "", "-5", "", "", "", "", "", "far", "FAR", "true", "false"},
    };
    EXPECT_EQ(rows, expected);
}

TEST(XlsReaderTest, ContactsKeepTheirTextsAndAnEmptySheetHasNoRows)
{
    // The phone numbers show why cells are read as texts: as numbers, "03123456" would lose its
    // zero and "+9613123456" its plus sign.
    const QList<QStringList> expected{
        {"Name", "Phone Number", "Email"},
        {"Rana Haddad", "03123456", "rana@example.com"},
        {"Karim Saleh", "+9613123456"},
    };
    EXPECT_EQ(XlsReader::readAll(xlsSample("contacts.xls")), expected);
    EXPECT_TRUE(XlsReader::readAll(xlsSample("empty.xls")).isEmpty());
}

TEST(XlsReaderTest, RefusesWhatItCannotReadSoundly)
{
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its bytes are on disk before a case hands the
    // path to the reader.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QFile products(xlsSample("products.xls"));
    ASSERT_TRUE(products.open(QIODevice::ReadOnly));
    const QByteArray whole = products.readAll();
    SpreadsheetLimits small;
    // Each of these limits is set below what products.xls needs: the file is larger than 4096
    // bytes, its header alone has six cells against 5, and it has five rows against 3.
    small.maxFileBytes = 4096;
    SpreadsheetLimits narrow;
    narrow.maxColumns = 5;
    SpreadsheetLimits short_;
    short_.maxRows = 3;

    // The message is a fragment that the refusal's text must contain, so each case proves which
    // check refused the file, not merely that one did.
    const struct {
        const char* what;
        QString path;
        SpreadsheetLimits limits;
        const char* message;
    } cases[] = {
        {"older format", xlsSample("products_biff5.xls"), {}, "older than Excel 97 (BIFF5)"},
        {"cut short", write("cut.xls", whole.left(1500)), {}, "not an .xls workbook"},
        {"a CSV file", write("csv.xls", "name,barcode\nA,1\n"), {}, "not an .xls workbook"},
        {"no file", dir.filePath("missing.xls"), {}, "cannot be opened"},
        {"too large", xlsSample("products.xls"), small, "larger than"},
        {"too wide", xlsSample("products.xls"), narrow, "past column 5"},
        {"too long", xlsSample("products.xls"), short_, "more than 3 rows"},
    };
    for (const auto& c : cases) {
        try {
            (void)XlsReader::readAll(c.path, c.limits);
            ADD_FAILURE() << c.what << ": read";
        } catch (const SpreadsheetReadError& e) {
            // The text is compared here, which EXPECT_THROW could not do. An exception of another
            // type passes this handler and fails the test.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.message))) << c.what << ": " << e.what();
        }
    }
}

// The formula cells are read by our own walk of the file's structure: a
// damaged structure is refused, never read past.
TEST(XlsReaderTest, FormulaCellsOfADamagedFileAreRefused)
{
    QFile sample(xlsSample("products.xls"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray whole = sample.readAll();
    // The undamaged file must read first, otherwise the refusals below would prove nothing. The
    // key is zero-based: row 2, column 3 is the Cost of the third row, "625.25".
    EXPECT_EQ(XlsFormulaCells::read(xlsSample("products.xls")).value(XlsFormulaCells::key(2, 3)), "625.25");

    QTemporaryDir dir;
    // Overwrites one header field in a fresh copy of the sample, so each file has a single damage
    // and keeps its length. The value is written little-endian, as the format stores it.
    const auto patched = [&](const char* name, qsizetype at, quint32 value, int width) {
        QByteArray bytes = whole;
        // A two-byte field must be written as two bytes; four would also change the field after
        // it.
        if (width == 2) qToLittleEndian<quint16>(quint16(value), bytes.data() + at);
        else qToLittleEndian<quint32>(value, bytes.data() + at);
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The patched numbers are well formed but point far outside the file. With sectors of 512
    // bytes, for example, sector 0x00FFFFFF would begin about 8 GB in.
    const QString cases[] = {
        patched("sector_size.xls", 0x1E, 30, 2),             // sectors of 2^30 bytes
        patched("directory.xls", 0x30, 0x00FFFFFF, 4),       // the directory past the file's end
        patched("fat.xls", 0x4C, 0x00FFFFFF, 4),             // the allocation table past the file's end
        patched("mini_table.xls", 0x3C, 0x7FFFFFFF, 4),      // the small-stream table past the file's end
    };
    for (const QString& path : cases)
        EXPECT_THROW((void)XlsFormulaCells::read(path), SpreadsheetReadError) << path.toStdString();
}

}  // namespace
}  // namespace orvo
