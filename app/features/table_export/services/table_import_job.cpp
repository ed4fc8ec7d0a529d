/*
 * Reads the import file twice through ImportRowReader. The first pass counts the data rows and
 * lets a reader error or a cancel end the job early; the second hands the rows one at a time to
 * TableImport::importRows through a callback that also reports progress.
 */
#include "app/features/table_export/services/table_import_job.h"

#include "app/features/table_export/services/import_row_reader.h"

namespace orvo {

QStringList TableImportJob::readHeaders(const QString& path, FileFormat format, const SpreadsheetLimits& limits)
{
    ImportRowReader reader(path, format, limits);
    QStringList headers;
    if (!reader.next(headers)) return {};
    return headers;
}

ImportReport TableImportJob::run(AppDatabase& db, const ImportFileRequest& request,
                                 const Progress& progress, const TableImport::Cancelled& cancelled,
                                 const SpreadsheetLimits& limits)
{
    // The check pass: a bad file fails here, before the write transaction.
    qint64 total = 0;
    {
        ImportRowReader reader(request.path, request.format, limits);
        QStringList row;
        if (reader.next(row)) {
            while (reader.next(row)) {
                ++total;
                // The low ten bits of the count are zero at multiples of 1024, so the cancel is
                // asked about once per 1024 rows.
                if (cancelled && (total & 1023) == 0 && cancelled()) throw ImportCancelled();
            }
        }
    }
    if (progress) progress(0, total);

    // A new reader starts again at the first row. The header is taken off here, so the callback
    // gives data rows alone.
    ImportRowReader reader(request.path, request.format, limits);
    QStringList skippedHeader;
    (void)reader.next(skippedHeader);
    qint64 done = 0;
    int shownPercent = 0;
    const TableImport::NextRow next = [&](QStringList& row) {
        if (!reader.next(row)) return false;
        if (progress && total > 0) {
            // The row being handed over is written next; count the ones before it.
            const int percent = static_cast<int>(done * 100 / total);
            // With 250 rows, done = 2 gives 200 / 250 = 0 and reports nothing; done = 3 gives 1
            // and reports (3, 250).
            if (percent != shownPercent) {
                shownPercent = percent;
                progress(done, total);
            }
        }
        ++done;
        return true;
    };
    ImportReport report = TableImport::importRows(db, request.kind, request.headers, request.mapping, next,
                                                  request.currency, cancelled);
    if (progress) progress(total, total);
    return report;
}

}  // namespace orvo
