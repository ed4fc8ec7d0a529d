/*
 * Runs a PDF write on a worker thread and reports the outcome on the UI thread. saveOnWorker()
 * carries the file or the error text across in a SaveOutcome, then either shows the failure or
 * hands the file to the caller's announce function, for which announce() here supplies the usual
 * message and opening of the file.
 */
#include "app/widgets/saved_pdf_notice.h"

#include "app/core/app_logger.h"
#include "app/widgets/till_text.h"
#include "app/l10n/bidi_text.h"
#include "app/services/printing/file_opener.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "base/workers/worker_pool.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

void SavedPdfNotice::announce(QWidget* page, const QString& saidBefore, const QString& path)
{
    if (page) {
        // Isolated after Arabic words, or the path's leading "/" is drawn at the line's far end.
        const QString where = figureInLine(QDir::toNativeSeparators(path), saidBefore.isRightToLeft());
        EnhancedSnackBar::showSuccess(page, saidBefore + where,
                                      tillText("Open Folder", "فتح المجلد"),
                                      [path] { (void)FileOpener::showInFolder(path); });
    }
    // Outside the page check: the file is opened even when the page is gone.
    if (!FileOpener::open(path)) AppLogger::w(QStringLiteral("Failed to automatically open PDF: ") + path);
}

namespace {

struct SaveOutcome {
    SavedPdfNotice::Saved file;
    QString error;
};

}  // namespace

QFuture<SavedPdfNotice::Saved> SavedPdfNotice::saveOnWorker(QWidget* page, std::function<Saved()> write,
                                                            const QString& failedBefore, Announce announce)
{
    // The page may be destroyed while the worker writes; the guard then turns null, and it is read
    // only back on the UI thread.
    QPointer<QWidget> guard(page);
    return QtConcurrent::run(orvo::workerPool(), [write = std::move(write)]() -> SaveOutcome {
               try {
                   return {write(), QString()};
               } catch (const std::exception& error) {
                   // The exception becomes text here, so the continuation below still runs and can
                   // log it. When write() answers nullopt without throwing, the error stays empty.
                   return {std::nullopt, QString::fromUtf8(error.what())};
               }
           })
        .then(QCoreApplication::instance(),
              [guard, failedBefore, announce = std::move(announce)](const SaveOutcome& outcome) {
            if (!outcome.file) {
                AppLogger::e(QStringLiteral("Error saving PDF"), outcome.error);
                if (guard) {
                    EnhancedSnackBar::showError(guard, failedBefore + outcome.error, EnhancedSnackBar::Duration(5000));
                }
                return Saved();
            }
            announce(guard, *outcome.file);
            return outcome.file;
        });
}

}  // namespace orvo
