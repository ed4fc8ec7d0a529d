// Imports one file into a fresh business file, as the import's worker does,
// and says how it ended: "refused: <message>" or "imported <rows>". Run under
// /usr/bin/time by the import bound tests, so its peak memory is the import's
// alone. Usage: import_memory_probe <file> csv|excel
#include "app/data/app_database.h"
#include "app/features/table_export/services/table_import_job.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: import_memory_probe <file> csv|excel\n");
        return 2;
    }
    using namespace orvo;
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db = AppDatabase::open(dir.filePath(QStringLiteral("business.db")));
    ImportFileRequest request;
    request.path = QString::fromLocal8Bit(argv[1]);
    request.format = qstrcmp(argv[2], "csv") == 0 ? FileFormat::csv : FileFormat::excel;
    request.kind = ImportKind::products;
    try {
        request.headers = TableImportJob::readHeaders(request.path, request.format);
        request.mapping = ColumnMapping::preselect(request.headers, ColumnMapping::fields(ImportKind::products));
        const ImportReport report = TableImportJob::run(*db, request);
        std::printf("imported %lld\n", static_cast<long long>(report.imported));
    } catch (const std::exception& error) {
        std::printf("refused: %s\n", error.what());
    }
    return 0;
}
