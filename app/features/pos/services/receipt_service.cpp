/*
 * Turns a receipt into PDF bytes, pictures, print jobs or saved files by wrapping a ReceiptLayout
 * call in a paint callback and handing it to PdfDocument. Both print entry points meet in
 * printOnPrinter, which fixes the time and the receipt number on the calling thread, renders on
 * the worker pool and returns to the application object's thread for the viewer or the print
 * dialog. Its failures travel in the future, whereas the two save functions work synchronously and
 * throw. The test clock is the one piece of mutable state here, and a mutex guards it.
 */
#include "app/features/pos/services/receipt_service.h"

#include "app/core/preferences.h"
#include "app/features/pos/services/product_label.h"
#include "app/features/pos/services/receipt_layout.h"
#include "app/services/printing/document_painter.h"
#include "app/services/printing/file_opener.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/printer_service.h"
#include "app/services/printing/printing_bridge.h"
#include "base/workers/worker_pool.h"
#include "host/platform/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

namespace orvo {

namespace {

std::mutex receiptHooksMutex;
std::function<QDateTime()> receiptClock;

// The callback owns copies of the receipt and the time, so it can be kept beyond the caller's
// references. Measuring and drawing with the same `at` also lay out the same content.
PdfDocument::Paint printedPaint(const Receipt& receipt, const QDateTime& at)
{
    return [receipt, at](DocumentPainter& doc) { ReceiptLayout::paintPrinted(doc, receipt, at); };
}

// Whole or not at all: a failed write leaves no partial file behind.
void writeReceiptFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Permissions are narrowed to the owner before the first byte goes out. The chain stops at the
    // first failing step, and without commit() QSaveFile never replaces the target, so an earlier
    // file at `path` survives a failure.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    }
}

}  // namespace

void ReceiptService::setClockForTesting(std::function<QDateTime()> clock)
{
    std::lock_guard lock(receiptHooksMutex);
    receiptClock = std::move(clock);
}

QDateTime ReceiptService::now()
{
    // The clock function runs while the lock is held, and the mutex is not recursive: a test clock
    // that itself calls now() or setClockForTesting() would deadlock.
    std::lock_guard lock(receiptHooksMutex);
    return receiptClock ? receiptClock() : QDateTime::currentDateTime();
}

// Works per UTF-16 unit, so "A/12" becomes "A_12" and a character stored as a surrogate pair
// becomes "__". Different texts can give the same result ("a/b" and "a b"), so file names built
// from it need a further distinguishing part.
QString ReceiptService::safeFileNamePart(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
        out += plain ? c : QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// Only an absent number is replaced; a present but empty one is returned as it is. For
// 1700000123456 ms the result is "23456"; leading zeros are dropped, so a remainder of 42 gives
// "42", and the values repeat every 100 seconds.
QString ReceiptService::receiptNumberFor(const std::optional<QString>& number, qint64 nowMs)
{
    if (number) return *number;
    return QString::number(nowMs % 100000);
}

QByteArray ReceiptService::renderPdf(const Receipt& receipt, const QDateTime& at)
{
    return PdfDocument::render(QSizeF(kPageWidthPt, kPageHeightPt), QMarginsF(), QStringLiteral("Receipt"),
                               printedPaint(receipt, at));
}

QSizeF ReceiptService::rollPageSize(const Receipt& receipt, const QDateTime& at)
{
    // Rounded up to a whole point so that the last line is not cut: a measured 612.3 gives a page
    // 613 high.
    const double height = std::ceil(PdfDocument::measureHeight(kPageWidthPt, QMarginsF(), printedPaint(receipt, at)));
    return QSizeF(kPageWidthPt, std::min(height, kLongestRollPt));
}

QByteArray ReceiptService::renderRollPdf(const Receipt& receipt, const QDateTime& at)
{
    return PdfDocument::renderRoll(kPageWidthPt, kLongestRollPt, QStringLiteral("Receipt"), printedPaint(receipt, at));
}

QImage ReceiptService::renderRollImage(const Receipt& receipt, const QDateTime& at, double pixelsPerPoint)
{
    return PdfDocument::renderImage(rollPageSize(receipt, at), QMarginsF(), pixelsPerPoint, printedPaint(receipt, at));
}

QList<QImage> ReceiptService::renderRollImages(const Receipt& receipt, const QDateTime& at, double pixelsPerPoint)
{
    return PdfDocument::renderRollImages(kPageWidthPt, kLongestRollPt, pixelsPerPoint, printedPaint(receipt, at));
}

QList<QSizeF> ReceiptService::rollPageSizes(const Receipt& receipt, const QDateTime& at)
{
    return PdfDocument::rollPageSizes(kPageWidthPt, kLongestRollPt, printedPaint(receipt, at));
}

QImage ReceiptService::renderRollPart(const Receipt& receipt, const QDateTime& at, double pixelsPerPoint, int page,
                                      const QRect& part)
{
    return PdfDocument::renderRollPart(kPageWidthPt, kLongestRollPt, pixelsPerPoint, page, part,
                                       printedPaint(receipt, at));
}

QFuture<bool> ReceiptService::printReceiptWithoutAsking(Receipt receipt)
{
    return printOnPrinter(std::move(receipt), false);
}

QFuture<bool> ReceiptService::printReceipt(Receipt receipt, bool useDialog)
{
    // This flag leads to the PDF viewer, not to PdfPrintDialog; that dialog opens only on the
    // printing path, when no printer is found and asking is allowed.
    if (useDialog) return printOnPrinter(std::move(receipt), true, true);
    return printOnPrinter(std::move(receipt), true);
}

QFuture<bool> ReceiptService::printOnPrinter(Receipt receipt, bool askWhenNoPrinter, bool useDialog)
{
    if (receipt.items.empty()) return QtFuture::makeReadyFuture(false);
    const QDateTime at = now();
    // The number is settled once, before any rendering, so the file or job name and the painted
    // receipt agree. It also guarantees that the optional holds a value for the dereference below.
    receipt.receiptNumber = receiptNumberFor(receipt.receiptNumber, at.toMSecsSinceEpoch());
    const QString jobName = QStringLiteral("receipt_") + safeFileNamePart(*receipt.receiptNumber) + QStringLiteral(".pdf");
    // Context object for the continuations: they run in its thread, whichever worker finished the
    // job. The application object must therefore exist before a receipt is printed.
    QObject* ui = QCoreApplication::instance();
    if (useDialog) {
        // The user's own cache, never a shared or guessable temporary path;
        // the viewer has long read a preview a day old.
        const QString folder = platform::privateCacheFolder(QStringLiteral("previews"));
        if (folder.isEmpty())
            return QtFuture::makeExceptionalFuture<bool>(PrintFailure(QStringLiteral("No private folder for the preview")));
        platform::removeFilesOlderThan(folder, 24 * 3600);
        // The last four characters, ".pdf", are taken off because the extension is passed
        // separately: "receipt_42.pdf" goes in as "receipt_42".
        const QString path = platform::unguessableName(folder, jobName.chopped(4), QStringLiteral("pdf"));
        return QtConcurrent::run(orvo::workerPool(), [receipt, at, path] {
                   try {
                       writeReceiptFile(path, renderPdf(receipt, at));
                   } catch (const std::exception& error) {
                       // Qt carries only QException types across threads with their type intact;
                       // another exception would reach the caller as QUnhandledException, without
                       // this message at hand.
                       throw PrintFailure(QString::fromUtf8(error.what()));
                   }
               })
            .then(ui, [path] {
                // Reached only after the file was written in full; a failed write skips this step
                // and passes straight into the returned future.
                if (!FileOpener::open(path)) throw PrintFailure(QStringLiteral("No application opens ") + path);
                return true;
            });
    }
    const std::optional<QString> chosen = PrinterService::instance().getDefaultPrinterUrl();
    // The result may come from the worker or, later, from the dialog's own future, so a separate
    // promise joins both paths. It is shared because QPromise can only be moved, while `answer`
    // and `fail` are each copied into several continuations.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> outcome = promise->future();
    promise->start();
    const auto fail = [promise](const QException& failure) {
        promise->setException(failure);
        promise->finish();
    };
    const auto answer = [promise](bool printed) {
        promise->addResult(printed);
        promise->finish();
    };
    // Rendered once, on the worker; with no printer listed the same roll page
    // goes to the print dialog, which may still be cancelled.
    QtConcurrent::run(orvo::workerPool(), [receipt, at, jobName, chosen, askWhenNoPrinter]() -> std::optional<std::pair<QByteArray, QSizeF>> {
        // The returned value has three meanings: nullopt when the job was handed to a printer, a
        // pair with empty bytes when there is no printer and asking is not allowed, and a pair
        // with bytes and page size when the dialog has to take over. The continuation below tells
        // them apart in that order.
        try {
            const std::optional<SystemPrinter> printer = PrintingBridge::choose(PrintingBridge::listPrinters(), chosen);
            const QSizeF page = rollPageSize(receipt, at);
            // Rendering comes before the printer check, so a receipt that cannot be rendered fails
            // the future even where the answer would have been false.
            const QByteArray pdf = renderRollPdf(receipt, at);
            if (!printer && !askWhenNoPrinter) return std::make_pair(QByteArray(), QSizeF());
            if (!printer) return std::make_pair(pdf, page);
            PrintingBridge::printPdf(printer->url, pdf, jobName);
            return std::nullopt;
        } catch (const PrintFailure&) {
            // Rethrown unchanged; as a QException it is also a std::exception, so the next handler
            // would otherwise rebuild it from its text.
            throw;
        } catch (const std::exception& error) {
            throw PrintFailure(QString::fromUtf8(error.what()));
        }
    })
        .then(ui, [jobName, answer, fail, ui](std::optional<std::pair<QByteArray, QSizeF>> forDialog) {
            if (!forDialog) return answer(true);
            if (forDialog->first.isEmpty()) return answer(false);  // no printer, and not to ask
            // The dialog's future is not returned from here, so the outer onFailed does not see
            // its failures; it needs its own handlers to finish the promise.
            PdfPrintDialog::print(forDialog->first, jobName, forDialog->second)
                .then(ui, answer)
                .onFailed(ui, fail);
        })
        .onFailed(ui, fail);
    return outcome;
}

std::optional<ReceiptService::SavedFile> ReceiptService::saveReceiptAsPdf(const Receipt& receipt,
                                                                          const QString& orderId, const QString& folder)
{
    if (receipt.items.empty()) return std::nullopt;
    const QDateTime at = now();
    // The changes go to a copy: the caller's receipt keeps its size and number, while the file is
    // medium and carries the order id as its receipt number.
    Receipt saved = receipt;
    saved.size = ReceiptSize::medium;
    saved.receiptNumber = orderId;
    const QString dirPath = folder.isEmpty() ? documentsFolder() : folder;
    if (dirPath.isEmpty() || !QDir().mkpath(dirPath)) {
        throw std::runtime_error("The documents folder cannot be used: " + dirPath.toStdString());
    }
    SavedFile file;
    // Cleaning the id first also keeps "%" out of it, so the second arg() cannot mistake part of
    // the id for a place marker: "50%1" becomes "50_1".
    file.fileName = QStringLiteral("receipt_order_%1_%2.pdf").arg(safeFileNamePart(orderId)).arg(at.toMSecsSinceEpoch());
    file.path = dirPath + QLatin1Char('/') + file.fileName;
    // `saved` is captured by reference, which holds because the bytes are complete before this
    // function goes on. Rendering before writing also means that a failed render creates no file.
    const QByteArray bytes =
        PdfDocument::render(QSizeF(kPageWidthPt, kPageHeightPt), QMarginsF(), QStringLiteral("Receipt"),
                            [&saved, at](DocumentPainter& doc) { ReceiptLayout::paintSaved(doc, saved, at); });
    writeReceiptFile(file.path, bytes);
    return file;
}

ReceiptService::SavedFile ReceiptService::saveProductLabelAsPdf(const QString& labelRatio, const Product& product,
                                                                bool showPrice, bool showQrCode, const QString& folder)
{
    const QString dirPath = folder.isEmpty() ? documentsFolder() : folder;
    if (dirPath.isEmpty() || !QDir().mkpath(dirPath)) {
        throw std::runtime_error("The documents folder cannot be used: " + dirPath.toStdString());
    }
    SavedFile file;
    file.fileName = QStringLiteral("product_label_%1_%2.pdf")
                        .arg(safeFileNamePart(product.id))
                        .arg(now().toMSecsSinceEpoch());
    file.path = dirPath + QLatin1Char('/') + file.fileName;
    // The label is rendered as an argument, before the file is opened, so an exception from the
    // layout leaves the folder without a new file.
    writeReceiptFile(file.path, ProductLabelLayout::render(ProductLabel{product, showPrice, showQrCode, labelRatio}));
    return file;
}

ReceiptSize ReceiptService::getReceiptSize()
{
    const std::optional<QString> stored = Preferences::getString(QStringLiteral("receipt_size"));
    return stored ? receiptSizeFromName(*stored).value_or(ReceiptSize::medium) : ReceiptSize::medium;
}

QString ReceiptService::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace orvo
