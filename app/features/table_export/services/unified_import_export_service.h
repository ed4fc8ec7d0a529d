// Export of the nine local tables and the stock per warehouse into a new,
// time-stamped run folder under "<documents>/zibbo_exports", one workbook or
// CSV file per table. The export reads everything in one read transaction on
// its own connection, so the files agree with one another; each file is
// written under a temporary name and renamed. Stateless; the synchronous
// calls run on a worker, exportAllTablesAsync starts one from the UI thread.
#pragma once

#include "app/features/table_export/services/table_sink.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace orvo {

class AppDatabase;

struct ExportRun {
    QStringList paths;  // one per table, in export order; the last is the stock file
    QString directory;  // the run folder
    // Texts too long for a workbook cell, left empty there (CSV keeps them).
    qsizetype oversizedCells = 0;
};

class UnifiedImportExportService {
public:
    // Tables done so far out of the total; called on the worker.
    using Progress = std::function<void(int done, int total)>;
    using Done = std::function<void(std::optional<ExportRun> run, QString error)>;

    // "<documents>/zibbo_exports", created with missing parents; throws when
    // it cannot be.
    [[nodiscard]] static QString getExportDirectory();
    // A new run folder "<root>/export_<milliseconds>"; throws when it cannot be made.
    [[nodiscard]] static QString makeRunFolder(const QString& root, const QString& prefix);
    // Every table of `db` into `runFolder`. Throws on the first failure;
    // files already written stay.
    [[nodiscard]] static ExportRun exportAllTables(AppDatabase& db, const QString& runFolder, FileFormat format,
                                                   const Progress& progress = {});
    // On a worker with its own connection to the signed-in user's file; `done`
    // and `progress` run on `context`'s thread, never after `context` is gone.
    static void exportAllTablesAsync(FileFormat format, QObject* context, Done done, Progress progress = {});

    // The stock per warehouse with the chosen columns into a new run folder
    // "<root>/products_stock_<milliseconds>"; returns the workbook's or
    // Total_Products.csv's path. Throws on failure; files written stay.
    [[nodiscard]] static ExportRun exportProductsStockWithFields(AppDatabase& db, const QString& root,
                                                                 FileFormat format, const QSet<QString>& keys);
    // The same on a worker with its own connection, under the documents
    // folder's export root; `done` as for exportAllTablesAsync.
    static void exportProductsStockWithFieldsAsync(FileFormat format, QSet<QString> keys, QObject* context, Done done);

    // Shows the written file selected in the file manager, else its folder,
    // through the platform layer (FileOpener); logs what fails, never throws.
    static void openFolderAndSelectFile(const QString& path);
};

}  // namespace orvo
