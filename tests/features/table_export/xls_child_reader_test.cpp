// The .xls reader's own process: the real helper reads the samples (see
// table_import_job_test.cpp); here helpers that fail each way a library
// fault or a killed process looks from outside, and every one ends as "The
// file could not be read" with nothing imported, while a refusal of the
// reader itself comes back with its own text.
#include "app/data/app_database.h"
#include "app/features/table_export/services/table_import_job.h"
#include "app/features/table_export/spreadsheet/xls_child_reader.h"
#include "base/sqlite/connection.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo {
namespace {

class XlsChildReaderTest : public ::testing::Test {
protected:
    void SetUp() override { db_ = AppDatabase::open(dir_.filePath("business.db")); }
    void TearDown() override
    {
        XlsChildReader::setHelperPath(QStringLiteral(ORVO_XLS_READER));
        XlsChildReader::setTimeLimitMs(0);
    }

    // A helper of this test: a shell script.
    QString helper(const char* name, const QByteArray& script)
    {
        QFile file(dir_.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script + "\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return file.fileName();
    }

    // The import's outcome: "imported N" or the refusal's text.
    QString import()
    {
        ImportFileRequest request;
        request.path = QStringLiteral(ORVO_TABLE_SAMPLES "/products.xls");
        request.format = FileFormat::excel;
        request.kind = ImportKind::products;
        request.headers = {QStringLiteral("Name"), QStringLiteral("Barcode")};
        request.mapping = ColumnMapping::preselect(request.headers, ColumnMapping::fields(ImportKind::products));
        try {
            return QStringLiteral("imported %1").arg(TableImportJob::run(*db_, request).imported);
        } catch (const SpreadsheetReadError& error) {
            return QString::fromUtf8(error.what());
        }
    }
    qint64 products() { return db_->connection().queryValue("SELECT count(*) FROM products")->integer(); }

    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> db_;
};

TEST_F(XlsChildReaderTest, AHelperThatFailsIsAFileThatCouldNotBeRead)
{
    XlsChildReader::setTimeLimitMs(2000);
    // Frames: a kind ('R' 122, 'D' 104, 'E' 105), a 4-byte length, the bytes.
    const struct {
        const char* name;
        QByteArray script;
        const char* told;
    } cases[] = {
        {"crashes", "kill -SEGV $$", "The file could not be read"},
        {"is killed for its memory", "kill -KILL $$", "The file could not be read"},
        {"answers nothing", "exit 0", "The file could not be read"},
        {"answers garbage", "printf 'Xjunk'", "The file could not be read"},
        {"cuts a frame short", "printf '\\122\\000\\000\\000\\010abc'", "The file could not be read"},
        {"sends a row that is no row", "printf '\\122\\000\\000\\000\\000'", "The file could not be read"},
        {"claims a frame of 4 GB", "printf '\\122\\377\\377\\377\\377'", "The file could not be read"},
        {"ends well but exits with an error", "printf '\\104\\000\\000\\000\\000'; exit 1", "The file could not be read"},
        {"never ends", "exec sleep 60", "The file could not be read"},
        {"is not there", "", "The file could not be read"},
        {"refuses the file itself", "printf '\\105\\000\\000\\000\\005nope!'", "nope!"},
    };
    for (const auto& c : cases) {
        XlsChildReader::setHelperPath(c.script.isEmpty() ? dir_.filePath(QStringLiteral("missing"))
                                                         : helper(c.name, c.script));
        EXPECT_EQ(import(), QString::fromLatin1(c.told)) << c.name;
        EXPECT_EQ(products(), 0) << c.name;
    }

    // The real helper, for contrast.
    XlsChildReader::setHelperPath(QStringLiteral(ORVO_XLS_READER));
    XlsChildReader::setTimeLimitMs(0);
    EXPECT_EQ(import(), QStringLiteral("imported 3"));
}

}  // namespace
}  // namespace orvo
