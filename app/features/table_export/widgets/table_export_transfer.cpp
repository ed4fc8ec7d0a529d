/*
 * Adapts the sync page's transfer interface to this feature's format dialog, export service and
 * import flow, converting formats on the way in and results on the way out. All three operations
 * answer through a callback instead of a return value. An outcome carries an error text, a value
 * or both, and callers have to look at the error to tell failure from success.
 */
#include "app/features/table_export/widgets/table_export_transfer.h"

#include "app/core/app_logger.h"
#include "app/features/table_export/services/unified_import_export_service.h"
#include "app/features/table_export/widgets/format_selection_dialog.h"
#include "app/features/table_export/widgets/table_import_flow.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QApplication>

namespace orvo {

// The receiver has no parent, so this object alone owns it and the destructor has to delete it.
// The broadcaster is held by reference and must outlive this object.
TableExportTransfer::TableExportTransfer(ImportBroadcaster& imports) : imports_(imports), receiver_(new QObject) {}

TableExportTransfer::~TableExportTransfer()
{
    delete receiver_;
}

void TableExportTransfer::chooseFormat(QWidget* context, const QString& title, const QString& message,
                                       std::function<void(std::optional<TransferFormat>)> chosen)
{
    showFormatSelectionDialog(context, title, message, [chosen = std::move(chosen)](std::optional<FileFormat> format) {
        // Leaving the dialog without a format is passed on as an empty optional, so the caller
        // still gets an answer.
        if (!format) chosen(std::nullopt);
        else chosen(*format == FileFormat::csv ? TransferFormat::csv : TransferFormat::excel);
    });
}

void TableExportTransfer::exportAllTables(TransferFormat format, ExportProgress progress,
                                          std::function<void(TransferOutcome<ExportedTables>)> done)
{
    const FileFormat fileFormat = format == TransferFormat::csv ? FileFormat::csv : FileFormat::excel;
    UnifiedImportExportService::exportAllTablesAsync(
        fileFormat, receiver_, [done = std::move(done)](std::optional<ExportRun> run, QString error) {
            TransferOutcome<ExportedTables> outcome;
            // No run means the export failed, and only the error is filled in; otherwise the paths
            // and directory become the value.
            if (!run) {
                outcome.error = error;
            } else {
                outcome.value = ExportedTables{run->paths, run->directory};
                // Cells too long for a workbook do not fail the export. The outcome stays a
                // success, and the loss is told separately through the log and a warning.
                if (run->oversizedCells > 0) {
                    const QString text = QStringLiteral("%1 texts were too long for a workbook cell and were left "
                                                        "empty; export as CSV to keep them.")
                                             .arg(run->oversizedCells);
                    AppLogger::w(text);
                    // The window is looked up now, when the export ends, and may be a different
                    // one from where it began; with none active, the log entry is the only notice.
                    if (QWidget* window = QApplication::activeWindow()) EnhancedSnackBar::showWarning(window, text);
                }
            }
            done(outcome);
        },
        std::move(progress));
}

void TableExportTransfer::importFromFiles(QWidget* context, TransferFormat format,
                                          std::function<void(TransferOutcome<ImportCounts>)> done)
{
    TableImportFlow::Options options;
    // Every locale other than "en" gets the Arabic texts, because the import dialogs know just
    // these two languages.
    options.arabic = AppLocalizations::of().localeName() != QLatin1String("en");
    TableImportFlow::importFromFiles(context, format == TransferFormat::csv ? FileFormat::csv : FileFormat::excel,
                                     imports_, std::move(options), [done = std::move(done)](ImportRun run) {
                                         // Error and counts are both copied, so a run that could
                                         // not start arrives with its error and no counts.
                                         TransferOutcome<ImportCounts> outcome;
                                         outcome.error = run.error;
                                         outcome.value = run.counts;
                                         done(outcome);
                                     });
}

}  // namespace orvo
