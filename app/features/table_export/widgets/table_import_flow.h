// Importing picked contacts and products files, one after another: the file
// picker, the header row read on a worker, the column choice, the currency
// choice for amounts, then the file imported on a worker with its own
// connection while a progress dialog offers Cancel. Each file is written
// whole or not at all; each imported file is announced through the
// ImportBroadcaster it is handed; the report of every file is shown at the end. A cancel
// stops the run: the file being imported is rolled back and the rest are not
// read. Lives on the UI thread and deletes itself when done; every step
// checks that the calling page still exists.
#pragma once

#include "app/features/table_export/services/import_result.h"
#include "app/features/table_export/services/table_import_job.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace orvo {

class ImportProgressDialog;

// Table name -> {"imported", "skipped"}, summed over the files of that table.
using ImportCountsByTable = QMap<QString, QVariantMap>;

struct ImportRun {
    QList<ImportFileReport> files;  // in the picker's order
    ImportCountsByTable counts;     // only the tables a file was imported into
    std::optional<QString> error;   // the run could not start
};

class TableImportFlow : public QObject {
public:
    struct Options {
        // The picked files; the system's picker when unset.
        std::function<QStringList(QWidget* context, FileFormat format)> pickFiles;
        // The business file written; the signed-in user's when empty.
        QString databasePath;
        // LBP per USD for the currency choice; the settings' rate when unset.
        std::optional<double> lbpPerUsd;
        bool arabic = false;
    };

    // Runs the whole import over `context`, each imported file told to
    // `imports`; `done` gets the run once, on the UI thread, after the report
    // dialog has opened (never when `context` is gone).
    static void importFromFiles(QWidget* context, FileFormat format, ImportBroadcaster& imports, Options options,
                                std::function<void(ImportRun)> done);

    // The counts the sync page sums: imported and skipped per table.
    [[nodiscard]] static ImportCountsByTable countsOf(const QList<ImportFileReport>& files);

private:
    TableImportFlow(QWidget* context, FileFormat format, ImportBroadcaster& imports, Options options,
                    std::function<void(ImportRun)> done);

    void start();
    void nextFile();
    void readHeaders(const QString& path, ImportKind kind);
    void chooseColumns(const QString& path, ImportKind kind, const QStringList& headers);
    void chooseCurrency(ImportFileRequest request);
    void runImport(ImportFileRequest request);
    void importEnded(const ImportFileRequest& request, std::optional<ImportReport> report, QString error,
                     bool cancelled);
    void fileDone(ImportFileReport file);
    void finish();
    [[nodiscard]] ImportFileReport reportFor(const QString& path) const;
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    QPointer<QWidget> context_;
    FileFormat format_;
    ImportBroadcaster& imports_;
    Options options_;
    std::function<void(ImportRun)> done_;
    QStringList files_;
    qsizetype at_ = 0;
    QList<ImportFileReport> reports_;
    QPointer<ImportProgressDialog> progress_;
    std::shared_ptr<std::atomic_bool> cancel_;
    bool stopped_ = false;
};

}  // namespace orvo
