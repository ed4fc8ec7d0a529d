// The import report in Arabic says why the file readers refused a file in
// Arabic: each bad file is read by the real readers, and the refusal they give
// must come out of the report without English words (the format names and
// the like excepted); in English it stands as the reader wrote it.
#include "app/features/table_export/services/import_row_reader.h"
#include "app/features/table_export/spreadsheet/xls_child_reader.h"
#include "app/features/table_export/widgets/import_report_dialog.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Reads the file to its end and gives back the refusal's text, or an empty string if the reader
// took it. The constructor is inside the try as well, since a refusal may come on opening or only
// at a later row.
QString refusalOf(const QString& path, FileFormat format, const SpreadsheetLimits& limits)
{
    try {
        ImportRowReader reader(path, format, limits);
        QStringList row;
        while (reader.next(row)) {
        }
    } catch (const SpreadsheetReadError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TEST(ImportReportRefusals, TheReadersRefusalsAreShownInArabic)
{
    // Must come before the .xls cases, which are read through this helper program.
    XlsChildReader::setHelperPath(QStringLiteral(ORVO_XLS_READER));
    QTemporaryDir dir;
    // Gives back the path; the file is closed, and so flushed, when the lambda returns and before
    // any reader opens it.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // Tight limits let tiny files break each bound: 3 columns against 2, 3 rows against 1, and a
    // cell of 6 characters against 3.
    SpreadsheetLimits narrow;
    narrow.maxColumns = 2;
    SpreadsheetLimits shortRows;
    shortRows.maxRows = 1;
    SpreadsheetLimits thinCells;
    thinCells.maxCellChars = 3;
    struct Case {
        const char* what;
        QString path;
        FileFormat format;
        SpreadsheetLimits limits;
    };
    // The NUL case passes its length of 9, because a plain literal would be cut at the zero byte
    // and the character would never reach the reader.
    const Case cases[] = {
        {"a file that is not there", dir.filePath("gone.csv"), FileFormat::csv, {}},
        {"an unclosed quote", write("quote.csv", "name\n\"A,1\n"), FileFormat::csv, {}},
        {"a NUL character", write("nul.csv", QByteArray("name\nA\0B\n", 9)), FileFormat::csv, {}},
        {"too many columns", write("wide.csv", "a,b,c\n"), FileFormat::csv, narrow},
        {"too many rows", write("long.csv", "a\nb\nc\n"), FileFormat::csv, shortRows},
        {"a long cell", write("cell.csv", "abcdef\n"), FileFormat::csv, thinCells},
        {"a text named .xlsx", write("text.xlsx", "name\nA\n"), FileFormat::excel, {}},
        {"a text named .xls", write("text.xls", "name\nA\n"), FileFormat::excel, {}},
        {"a workbook older than Excel 97", QStringLiteral(ORVO_TABLE_SAMPLES "/products_biff5.xls"), FileFormat::excel, {}},
    };
    // Names the Arabic text keeps as they are.
    static const QRegularExpression kept(QStringLiteral("\\.xlsx|\\.xls|Excel|BIFF|NUL|DTD|XML|zip"));
    // Two Latin letters in a row count as an English word; a single letter passes.
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString reason = refusalOf(c.path, c.format, c.limits);
        ASSERT_FALSE(reason.isEmpty()) << "the reader took the file";
        ImportFileReport file;
        // The same name for each case: the report is built by hand around the reason and never
        // opens this file.
        file.fileName = QStringLiteral("products.csv");
        file.kind = ImportKind::products;
        file.status = ImportFileReport::Status::refused;
        file.reason = reason;
        for (const bool arabic : {false, true}) {
            ImportReportDialog dialog(nullptr, {file}, arabic);
            auto* summary = dialog.findChild<QLabel*>(QStringLiteral("reportSummary"));
            ASSERT_TRUE(summary);
            if (!arabic) {
                EXPECT_EQ(summary->text(), QStringLiteral("Refused, nothing written: ") + reason);
                continue;
            }
            QString text = summary->text();
            // What the reader filled in (row numbers, bounds) is carried over.
            static const QRegularExpression figure(QStringLiteral("\\d+"));
            // Each number in the English reason must turn up in the Arabic text, so a translation
            // that drops a row number or a bound fails.
            for (auto it = figure.globalMatch(reason); it.hasNext();) {
                const QString n = it.next().captured();
                EXPECT_TRUE(text.contains(n)) << n.toStdString() << " lost from " << text.toStdString();
            }
            // A percent sign left over would be a placeholder that was not filled in.
            EXPECT_FALSE(text.contains(QLatin1Char('%'))) << text.toStdString();
            // Done after the checks above, which need the whole text; the failure message below
            // prints the label's text uncut.
            text.remove(kept);
            EXPECT_FALSE(english.match(text).hasMatch()) << summary->text().toStdString();
        }
    }
}

}  // namespace
}  // namespace orvo
