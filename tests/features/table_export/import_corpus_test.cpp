// Malformed files through the whole import (headers, check pass, write), from
// the corpus in corpus/ (make_corpus.py) and from seeded mutations of good
// files: a file is either read or refused with a SpreadsheetReadError that
// says why, nothing else escapes, nothing crashes, and a refused file writes
// no row. The .xls ones are read in the reader's own process.
#include "app/data/app_database.h"
#include "app/features/table_export/services/table_import_job.h"
#include "app/features/table_export/spreadsheet/xls_child_reader.h"
#include "base/sqlite/connection.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace orvo {
namespace {

[[maybe_unused]] const bool kCorpusXlsHelperSet = (XlsChildReader::setHelperPath(QStringLiteral(ORVO_XLS_READER)), true);

const QString kCorpus = QStringLiteral(ORVO_TABLE_SAMPLES "/../corpus");

class ImportCorpusTest : public ::testing::Test {
protected:
    void SetUp() override { db_ = AppDatabase::open(dir_.filePath("business.db")); }

    enum class Outcome { read, refused };
    struct Result {
        Outcome outcome = Outcome::refused;
        QString message;
        qint64 imported = 0;
    };
    // One file imported as products; fails the test on anything but a read or a clear refusal.
    Result importFile(const QString& path)
    {
        const FileFormat format = path.endsWith(QLatin1String(".csv")) ? FileFormat::csv : FileFormat::excel;
        db_->connection().exec("DELETE FROM products");
        Result result;
        try {
            ImportFileRequest request;
            request.path = path;
            request.format = format;
            request.headers = TableImportJob::readHeaders(path, format);
            request.mapping = ColumnMapping::preselect(request.headers, ColumnMapping::fields(ImportKind::products));
            const ImportReport report = TableImportJob::run(*db_, request);
            result.outcome = Outcome::read;
            result.imported = report.imported;
            EXPECT_EQ(products(), report.imported) << path.toStdString();
        } catch (const SpreadsheetReadError& error) {
            result.message = QString::fromUtf8(error.what());
            EXPECT_FALSE(result.message.trimmed().isEmpty()) << path.toStdString();
            EXPECT_EQ(products(), 0) << "a refused file wrote rows: " << path.toStdString();
        } catch (const std::exception& error) {
            ADD_FAILURE() << path.toStdString() << ": not a clear refusal: " << error.what();
        }
        return result;
    }
    qint64 products() { return db_->connection().queryValue("SELECT count(*) FROM products")->integer(); }

    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> db_;
};

TEST_F(ImportCorpusTest, EveryCorpusFileIsReadOrRefusedClearly)
{
    // What each crafted file must give; a file added to the corpus is named here too.
    const std::map<QString, Outcome> expected = {
        {QStringLiteral("csv_bad_utf8.csv"), Outcome::read},
        {QStringLiteral("csv_bom_only.csv"), Outcome::read},
        {QStringLiteral("csv_cr_only.csv"), Outcome::read},
        {QStringLiteral("csv_nul_bytes.csv"), Outcome::refused},
        {QStringLiteral("csv_quote_in_field.csv"), Outcome::read},
        {QStringLiteral("csv_ragged.csv"), Outcome::read},
        {QStringLiteral("csv_too_many_columns.csv"), Outcome::refused},
        {QStringLiteral("csv_unclosed_quote.csv"), Outcome::refused},
        {QStringLiteral("xls_cut_in_a_sector.xls"), Outcome::refused},
        {QStringLiteral("xls_directory_in_fat.xls"), Outcome::refused},
        {QStringLiteral("xls_fat_outside.xls"), Outcome::refused},
        {QStringLiteral("xls_header_only.xls"), Outcome::refused},
        {QStringLiteral("xls_huge_sector.xls"), Outcome::refused},
        {QStringLiteral("xls_fuzz_leak_1.xls"), Outcome::refused},      // found by xls_reader_fuzzer: a leak in FreeXL
        {QStringLiteral("xls_fuzz_overread_1.xls"), Outcome::refused},  // found by xls_reader_fuzzer: a heap over-read in FreeXL
        {QStringLiteral("xls_magic_only.xls"), Outcome::refused},
        {QStringLiteral("xls_scribbled_records.xls"), Outcome::refused},
        {QStringLiteral("xlsx_bad_reference.xlsx"), Outcome::read},  // the cell taken in its order
        {QStringLiteral("xlsx_broken_xml.xlsx"), Outcome::refused},
        {QStringLiteral("xlsx_cut.xlsx"), Outcome::refused},
        {QStringLiteral("xlsx_entity_bomb.xlsx"), Outcome::refused},
        {QStringLiteral("xlsx_far_column.xlsx"), Outcome::refused},
        {QStringLiteral("xlsx_far_row.xlsx"), Outcome::refused},
        {QStringLiteral("xlsx_no_sheet.xlsx"), Outcome::refused},
        {QStringLiteral("xlsx_no_workbook.xlsx"), Outcome::refused},
        {QStringLiteral("xlsx_not_a_zip.xlsx"), Outcome::refused},
        {QStringLiteral("xlsx_shared_index_negative.xlsx"), Outcome::refused},
        {QStringLiteral("xlsx_shared_index_out_of_range.xlsx"), Outcome::refused},
    };
    const QStringList files = QDir(kCorpus).entryList({QStringLiteral("*.csv"), QStringLiteral("*.xls"), QStringLiteral("*.xlsx")},
                                                      QDir::Files, QDir::Name);
    ASSERT_EQ(qsizetype(expected.size()), files.size()) << files.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const auto wanted = expected.find(name);
        ASSERT_NE(wanted, expected.end()) << "not in the table";
        const Result result = importFile(kCorpus + QLatin1Char('/') + name);
        EXPECT_EQ(result.outcome == Outcome::read, wanted->second == Outcome::read) << result.message.toStdString();
    }
}

// Seeded mutations of good files of each reader: flipped bytes, cuts and
// repeated spans. Bounded, so the run takes seconds; a failure names the seed.
TEST_F(ImportCorpusTest, MutatedFilesAreReadOrRefusedClearly)
{
    QFile xls(QStringLiteral(ORVO_TABLE_SAMPLES "/products.xls"));
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    // A workbook the reader takes (its one odd cell reference aside).
    QFile xlsx(kCorpus + QStringLiteral("/xlsx_bad_reference.xlsx"));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    const QList<std::pair<const char*, QByteArray>> seeds = {
        {"products.csv", "name,barcode,price\n\"Tea, green\",123,1.5\nCoffee,456,\"2,5\"\n"},
        {"products.xls", xls.readAll()},
        {"products.xlsx", xlsx.readAll()},
    };
    std::map<std::string, int> read;
    for (const auto& [name, original] : seeds) {
        for (quint32 seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            QRandomGenerator random(seed);
            QByteArray bytes = original;
            const int edits = 1 + int(random.bounded(8));
            for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
                const qsizetype at = qsizetype(random.bounded(quint32(bytes.size())));
                switch (random.bounded(3)) {
                case 0: bytes[at] = char(random.bounded(256)); break;
                case 1: bytes.truncate(at); break;
                default: bytes.insert(at, bytes.mid(at, qsizetype(random.bounded(64u)))); break;
                }
            }
            const QString path = dir_.filePath(QString::fromLatin1(name));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
            if (importFile(path).outcome == Outcome::read) ++read[name];
        }
    }
    // The mutations reach past the readers' first check: some files are still read.
    for (const auto& [name, original] : seeds) EXPECT_GT(read[name], 0) << name;
}

}  // namespace
}  // namespace orvo
