/*
 * Takes the picked files through import one at a time: read the headers on a worker, ask for the
 * columns and if needed the currency, import on a worker, then record a report and queue the next
 * file. The flow is an object that lives on the UI thread and deletes itself at the end. Its list
 * of reports grows in step with the index of the current file. Every stage that needs a window
 * first checks that the context widget still exists, and once it is gone the run ends without
 * calling back.
 */
#include "app/features/table_export/widgets/table_import_flow.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/table_export/widgets/column_mapping_dialog.h"
#include "app/features/table_export/widgets/currency_selection_dialog.h"
#include "app/features/table_export/widgets/import_progress_dialog.h"
#include "app/features/table_export/widgets/import_report_dialog.h"
#include "app/services/money/currency_service.h"
#include "base/sqlite/connection.h"
#include "app/utils/while_alive.h"
#include "base/workers/worker_pool.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <QFileInfo>
#include <QtConcurrent>

namespace orvo {

namespace {

// These names are the keys of the counts and the table name sent to the broadcaster, so the two
// have to agree.
QString tableOf(ImportKind kind)
{
    return kind == ImportKind::products ? QStringLiteral("products") : QStringLiteral("contacts");
}

// Blocks until the user answers; cancelling gives an empty list, which ends the run without a
// report.
QStringList systemPicker(QWidget* context, FileFormat format)
{
    const QString filter = format == FileFormat::excel ? QStringLiteral("Workbooks (*.xlsx *.xls)")
                                                       : QStringLiteral("CSV files (*.csv)");
    // Files a user keeps live in Documents; the program's working folder means nothing to them.
    return QFileDialog::getOpenFileNames(context, QString(),
                                         QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), filter);
}

// What the worker hands back from reading headers. Exceptions are turned into the error text
// there, so a non-empty error means failure, and empty headers without one mean a file with no
// rows.
struct HeadersRead {
    QStringList headers;
    QString error;
};

// "{products: {imported: 3, skipped: 1}, contacts: {...}}", tables in the order first imported.
QString countsText(const QList<ImportFileReport>& files, const ImportCountsByTable& counts)
{
    // Collects each table once. The kind is dereferenced only after the status check, since a file
    // can be imported only when its name gave a kind.
    QStringList seen;
    for (const ImportFileReport& f : files)
        if (f.status == ImportFileReport::Status::imported && !seen.contains(tableOf(*f.kind))) seen << tableOf(*f.kind);
    QStringList parts;
    for (const QString& table : seen) {
        const QVariantMap& c = counts[table];
        parts << QStringLiteral("%1: {imported: %2, skipped: %3}")
                     .arg(table)
                     .arg(c.value(QStringLiteral("imported")).toLongLong())
                     .arg(c.value(QStringLiteral("skipped")).toLongLong());
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

}  // namespace

void TableImportFlow::importFromFiles(QWidget* context, FileFormat format, ImportBroadcaster& imports, Options options,
                                      std::function<void(ImportRun)> done)
{
    // Nothing here keeps the pointer: the flow outlives this call and frees itself, on the early
    // exit in start or in finish.
    auto* flow = new TableImportFlow(context, format, imports, std::move(options), std::move(done));
    flow->start();
}

// Sums the imported files by table and ignores every other status. Two products files with 3 and 4
// imported rows give products imported 7. Unchanged rows are counted under "skipped", and a table
// without an imported file has no entry at all.
ImportCountsByTable TableImportFlow::countsOf(const QList<ImportFileReport>& files)
{
    ImportCountsByTable counts;
    for (const ImportFileReport& f : files) {
        if (f.status != ImportFileReport::Status::imported) continue;
        QVariantMap& c = counts[tableOf(*f.kind)];
        // A key not yet present reads as 0, so the first file of a table needs no special case.
        c[QStringLiteral("imported")] = c.value(QStringLiteral("imported")).toLongLong() + f.report.imported;
        c[QStringLiteral("updated")] = c.value(QStringLiteral("updated")).toLongLong() + f.report.updated;
        c[QStringLiteral("skipped")] = c.value(QStringLiteral("skipped")).toLongLong() + f.report.unchanged;
    }
    return counts;
}

TableImportFlow::TableImportFlow(QWidget* context, FileFormat format, ImportBroadcaster& imports, Options options,
                                 std::function<void(ImportRun)> done)
    : context_(context), format_(format), imports_(imports), options_(std::move(options)), done_(std::move(done))
{
}

void TableImportFlow::start()
{
    // A path given in the options is used as it is; otherwise the database of the current user is
    // looked up, and without a user the run ends with an error before any file is picked.
    if (options_.databasePath.isEmpty()) {
        const std::optional<QString> user = AppDatabase::currentUsername();
        if (!user) {
            ImportRun run;
            run.error = QString::fromUtf8(NoOpenDatabaseError().what());
            // This exit bypasses finish, so it has to make the callback and schedule the deletion
            // itself.
            if (context_) done_(run);
            deleteLater();
            return;
        }
        options_.databasePath = AppDatabase::pathFor(user);
    }
    // A picker in the options replaces the system dialog. An empty answer needs no check, because
    // nextFile then goes straight to finish.
    files_ = options_.pickFiles ? options_.pickFiles(context_, format_) : systemPicker(context_, format_);
    nextFile();
}

// Starts a report from the path alone. Each stage makes its own this way instead of passing one
// along, and the kind comes from the file's name, not its content.
ImportFileReport TableImportFlow::reportFor(const QString& path) const
{
    ImportFileReport report;
    report.fileName = QFileInfo(path).fileName();
    report.kind = ColumnMapping::kindOfFile(report.fileName);
    return report;
}

void TableImportFlow::nextFile()
{
    // The single normal way out: all files handled, or the window gone, in which case the
    // remaining files are left out of the reports.
    if (at_ >= files_.size() || !context_) {
        finish();
        return;
    }
    const QString path = files_[at_];
    ImportFileReport report = reportFor(path);
    // A file whose name shows no kind is never opened; it is recorded with a reason and the run
    // moves on.
    if (!report.kind) {
        report.reason = tr2("the name holds neither \"products\" nor \"contacts\"",
                            "لا يحتوي الاسم على \"products\" أو \"contacts\"");
        fileDone(report);
        return;
    }
    readHeaders(path, *report.kind);
}

void TableImportFlow::readHeaders(const QString& path, ImportKind kind)
{
    // Copied to a local so the worker's lambda captures no member and never touches the flow from
    // another thread.
    const FileFormat format = format_;
    (void)whileAlive(this, QtConcurrent::run(orvo::workerPool(), [path, format] {
        HeadersRead read;
        try {
            // An exception must not leave the worker, so it becomes the error text that the
            // continuation checks first.
            read.headers = TableImportJob::readHeaders(path, format);
        } catch (const std::exception& e) {
            read.error = QString::fromUtf8(e.what());
        }
        return read;
    })).then([this, path, kind](const HeadersRead& read) {
        // Three ways on: an error makes the file refused, no headers leaves it passed over with a
        // reason, and otherwise the columns are asked for. The first two go to fileDone, so one
        // unreadable file does not stop the others.
        ImportFileReport report = reportFor(path);
        if (!read.error.isEmpty()) {
            AppLogger::w(QStringLiteral("Import of %1 refused: %2").arg(report.fileName, read.error));
            report.status = ImportFileReport::Status::refused;
            report.reason = read.error;
            fileDone(report);
        } else if (read.headers.isEmpty()) {
            report.reason = tr2("the file has no rows", "الملف لا يحتوي على صفوف");
            fileDone(report);
        } else {
            chooseColumns(path, kind, read.headers);
        }
    });
}

void TableImportFlow::chooseColumns(const QString& path, ImportKind kind, const QStringList& headers)
{
    // The window may have closed while the headers were being read.
    if (!context_) return finish();
    auto* dialog = new ColumnMappingDialog(context_, kind, headers, options_.arabic);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The choice is read inside this handler because the dialog deletes itself once closed. Using
    // the flow as context object drops the connection if the flow goes first.
    connect(dialog, &QDialog::finished, this, [this, dialog, path, kind, headers] {
        const std::optional<ColumnMapping::Mapping> mapping = dialog->choice();
        // Cancelling and accepting with no column chosen count the same: this file is skipped and
        // the next one follows.
        if (!mapping || mapping->isEmpty()) {
            ImportFileReport report = reportFor(path);
            report.reason = tr2("no columns were chosen", "لم يتم اختيار أعمدة");
            fileDone(report);
            return;
        }
        // The last field is the currency, left empty here and filled only by chooseCurrency.
        ImportFileRequest request{path, format_, kind, headers, *mapping, {}};
        // A currency matters only when a money column is mapped. Products with just a name mapped,
        // and contacts in every case, go directly to the import.
        if (kind == ImportKind::products &&
            (mapping->contains(QStringLiteral("price")) || mapping->contains(QStringLiteral("cost"))))
            chooseCurrency(std::move(request));
        else
            runImport(std::move(request));
    });
    dialog->open();
}

void TableImportFlow::chooseCurrency(ImportFileRequest request)
{
    if (!context_) return finish();
    // A rate given in the options takes precedence over the one from the currency service.
    const double rate = options_.lbpPerUsd ? *options_.lbpPerUsd : CurrencyService::exchangeRate();
    auto* dialog = new CurrencySelectionDialog(context_, rate, options_.arabic);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Mutable because the captured request is completed and then moved on to the import.
    connect(dialog, &QDialog::finished, this, [this, dialog, request]() mutable {
        // Cancelling this dialog does not cancel the import, unlike the column dialog: the request
        // goes on without a currency.
        if (const std::optional<CurrencyChoice> choice = dialog->choice()) {
            request.currency = ImportCurrency{choice->currency, choice->exchangeRate};
            AppLogger::i(QStringLiteral("Currency selected: %1, Exchange rate: %2")
                             .arg(choice->currency)
                             .arg(choice->exchangeRate));
        } else {
            AppLogger::i(QStringLiteral("User cancelled currency selection, using values as-is"));
        }
        runImport(std::move(request));
    });
    dialog->open();
}

// Runs one import on a worker with its own database connection, while the progress dialog stays on
// the UI thread. Everything the worker needs is copied into its lambda, and it reports back only
// through queued calls, so members are touched on the UI thread alone.
void TableImportFlow::runImport(ImportFileRequest request)
{
    if (!context_) return finish();
    // A new flag for each file, so no earlier state carries over. It is atomic because the UI
    // thread sets it while the worker reads it, and shared so it lives as long as either side
    // holds it.
    cancel_ = std::make_shared<std::atomic_bool>(false);
    progress_ = new ImportProgressDialog(context_, QFileInfo(request.path).fileName(), options_.arabic);
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    // Captures the flag and not the flow, so the button only asks; the import ends when the worker
    // next checks the flag.
    progress_->cancelRequested = [cancel = cancel_] { cancel->store(true); };
    progress_->open();

    QPointer<TableImportFlow> self(this);
    // Called on the worker, but the inner lambda runs on the UI thread and only there looks at the
    // flow and the dialog, either of which may be gone by then.
    const TableImportJob::Progress relay = [self](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(self.data(), [self, done, total] {
            if (self && self->progress_) self->progress_->setProgress(done, total);
        }, Qt::QueuedConnection);
    };
    const QString databasePath = options_.databasePath;
    const std::shared_ptr<std::atomic_bool> cancel = cancel_;
    (void)QtConcurrent::run(orvo::workerPool(), [self, request, relay, databasePath, cancel] {
        std::optional<ImportReport> report;
        QString error;
        bool cancelled = false;
        try {
            // Opened from the path on this thread, so the import does not share a connection with
            // the UI, and closed again before the result is sent.
            std::unique_ptr<AppDatabase> db = AppDatabase::open(databasePath);
            report = TableImportJob::run(*db, request, relay, [cancel] { return cancel->load(); });
            db->connection().close();
        } catch (const ImportCancelled&) {
            // Kept apart from errors, because a cancellation ends the whole run while an error
            // ends only this file.
            cancelled = true;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QMetaObject::invokeMethod(self.data(), [self, request, report, error, cancelled] {
            if (self) self->importEnded(request, report, error, cancelled);
        }, Qt::QueuedConnection);
    });
}

// Sorts the end of an import into cancelled, refused or imported; all three go on to fileDone.
// With 5 new, 2 updated and 10 unchanged rows, the broadcaster is told 7 imported and 10 skipped,
// while the report keeps the three counts apart.
void TableImportFlow::importEnded(const ImportFileRequest& request, std::optional<ImportReport> report, QString error,
                                  bool cancelled)
{
    // Closes the dialog, which then deletes itself; the pointer may already be null if its parent
    // window was destroyed.
    if (progress_) progress_->done(QDialog::Accepted);
    ImportFileReport file = reportFor(request.path);
    if (cancelled) {
        file.status = ImportFileReport::Status::cancelled;
        // Tells fileDone to mark the files still waiting as cancelled too.
        stopped_ = true;
        AppLogger::i(QStringLiteral("Import of %1 cancelled; nothing was written").arg(file.fileName));
    } else if (!report) {
        // A missing report is what marks the failure; the error text explains it to the user and
        // the log.
        file.status = ImportFileReport::Status::refused;
        file.reason = error;
        AppLogger::e(QStringLiteral("Error importing files"), QStringLiteral("%1: %2").arg(file.fileName, error));
    } else {
        file.status = ImportFileReport::Status::imported;
        file.report = *report;
        // Updated rows are written rows too: the lists reload and the sync sends them.
        const ImportResult result{tableOf(request.kind), report->imported + report->updated, report->unchanged,
                                  request.format};
        AppLogger::i(QStringLiteral("Import completed: %1 imported, %2 updated, %3 unchanged")
                         .arg(report->imported)
                         .arg(report->updated)
                         .arg(report->unchanged));
        for (const ChangedRow& changed : report->changed)
            AppLogger::i(QStringLiteral("Import row %1 (%2): %3")
                             .arg(changed.row)
                             .arg(changed.product, changed.describe().join(QStringLiteral("; "))));
        // The main window's subscription reloads the lists of this table.
        imports_.notifyImportCompleted(result);
    }
    fileDone(file);
}

// Every file that gets a report passes through here, so the append and the step of the index stay
// together. After a cancellation the remaining files are closed as well: with five files and the
// second cancelled, the index goes to 2, the loop adds three cancelled reports and leaves it at 5,
// and nextFile then finishes.
void TableImportFlow::fileDone(ImportFileReport file)
{
    reports_.append(std::move(file));
    ++at_;
    if (stopped_) {
        for (; at_ < files_.size(); ++at_) {
            ImportFileReport rest = reportFor(files_[at_]);
            rest.status = ImportFileReport::Status::cancelled;
            reports_.append(rest);
        }
    }
    // Queued, so a long list of passed-over files does not nest calls.
    QMetaObject::invokeMethod(this, [this] { nextFile(); }, Qt::QueuedConnection);
}

// Derives the counts from the reports, logs them, shows the report and calls back. With no files
// picked there is no log line and no dialog, but the callback still comes, with empty counts.
void TableImportFlow::finish()
{
    ImportRun run;
    run.files = reports_;
    run.counts = countsOf(reports_);
    if (!reports_.isEmpty()) AppLogger::i(QStringLiteral("Import completed: ") + countsText(reports_, run.counts));
    if (context_) {
        if (!reports_.isEmpty()) {
            auto* report = new ImportReportDialog(context_, reports_, options_.arabic);
            report->setAttribute(Qt::WA_DeleteOnClose);
            // Returns at once, so the callback below runs while the report is still on screen.
            report->open();
        }
        done_(run);
    }
    // Deferred, because this can be reached from within the flow's own handlers, which must return
    // before the object goes.
    deleteLater();
}

// Reads the language from the options, which were stored at construction, so every reason in one
// run is in the same language.
QString TableImportFlow::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(options_.arabic ? arabic : english);
}

}  // namespace orvo
