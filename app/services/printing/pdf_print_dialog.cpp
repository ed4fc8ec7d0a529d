/*
 * Takes a finished PDF from the user's choice to its destination. The handler installed with
 * setHandler() is asked for that choice on the calling thread; then a pool worker runs sendTo(),
 * which writes a file or hands the job to a queue. Without a handler print() fails its future, so
 * one has to be installed first.
 */
#include "app/services/printing/pdf_print_dialog.h"

#include "app/services/printing/printing_bridge.h"
#include "base/workers/worker_pool.h"

#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace orvo {

namespace {

std::mutex dialogMutex;
PdfPrintDialog::Handler dialogHandler;

void sendTo(const PdfPrintDialog::Choice& choice, const QByteArray& pdf, const QString& jobName)
{
    if (!choice.outputFile.isEmpty()) {
        QSaveFile file(choice.outputFile);
        // The steps run in order and stop at the first failure. A short write counts as one, and
        // without commit() the target file keeps its earlier content.
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
            throw PrintError(QStringLiteral("%1: %2").arg(choice.outputFile, file.errorString()).toStdString());
        }
        return;
    }
    // Queues are listed anew at sending time, so one removed since the dialog closed ends in the
    // error below.
    for (const SystemPrinter& p : PrintingBridge::listPrinters()) {
        if (p.name == choice.printerName) {
            // The document's pages keep their own format.
            PrintingBridge::printPdf(p.url, pdf, jobName,
                                     PrintJobOptions{.fitToPage = false, .copies = choice.copies,
                                                     .pageRanges = choice.pageRanges, .sides = choice.sides});
            return;
        }
    }
    throw PrintError(("No printer " + choice.printerName + " is available").toStdString());
}

}  // namespace

void PdfPrintDialog::setHandler(Handler handler)
{
    std::lock_guard lock(dialogMutex);
    dialogHandler = std::move(handler);
}

bool PdfPrintDialog::hasHandler()
{
    std::lock_guard lock(dialogMutex);
    return bool(dialogHandler);
}

QFuture<bool> PdfPrintDialog::print(const QByteArray& pdf, const QString& jobName, const QSizeF& pageSize)
{
    Handler handler;
    {
        // The handler is copied out so the lock is free while the dialog is open; a handler
        // calling hasHandler() under it would deadlock.
        std::lock_guard lock(dialogMutex);
        handler = dialogHandler;
    }
    if (!handler) {
        return QtFuture::makeExceptionalFuture<bool>(PrintFailure(QStringLiteral("No print dialog is available")));
    }
    std::optional<Choice> choice;
    try {
        choice = handler(jobName, pageSize);
    } catch (const std::exception& error) {
        // The dialog could not be shown (the printing module is missing).
        return QtFuture::makeExceptionalFuture<bool>(PrintFailure(QString::fromUtf8(error.what())));
    }
    if (!choice) return QtFuture::makeReadyFuture(false);
    return QtConcurrent::run(orvo::workerPool(), [choice = *choice, pdf, jobName] {
        try {
            sendTo(choice, pdf, jobName);
            return true;
        } catch (const std::exception& error) {
            throw PrintFailure(QString::fromUtf8(error.what()));
        }
    });
}

}  // namespace orvo
