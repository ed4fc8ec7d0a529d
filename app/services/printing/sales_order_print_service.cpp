/*
 * Builds the PDF bytes of the sales document or the delivery label on the worker pool, then hands
 * them to the print dialog or writes them to a file. Printing and saving the sales document both
 * continue from the same build step, while the label is rendered straight from its request. The
 * jobs capture copies of what they need, so they don't depend on the caller's objects staying
 * alive. Standard exceptions thrown while building or writing are turned into PrintFailure and
 * travel through the future. The clock is shared between threads and guarded by a mutex.
 */
#include "app/services/printing/sales_order_print_service.h"

#include "app/data/app_database.h"
#include "app/data/data_service/catalogue_data_service.h"
#include "app/data/data_service/product_data_service.h"
#include "app/services/money/tax_service.h"
#include "app/services/printing/document_painter.h"
#include "app/services/printing/pdf_document.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/printing_bridge.h"
#include "base/workers/worker_pool.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace orvo {

namespace {

// Workers read the clock through now() while a test may be replacing it from another thread, so
// both take this lock.
std::mutex printClockMutex;
std::function<QDateTime()> printClock;

// Whole or not at all: a failed write leaves no partial file.
void writeDocumentFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The checks stop at the first failure, and a short write counts as one. Only commit puts the
    // data under its final name; when it is not reached, QSaveFile drops what was written as it
    // goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    }
}

// The platform's answer can be an empty string when it knows no such folder; saveSalesOrderAsPdf
// checks for that before it creates anything.
QString documentsPath(const QString& folder)
{
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : folder;
}

// A picture decoded once and shrunk to what a 38-point square needs, so a
// product on many lines is one image in the file.
QImage thumbnail(const QByteArray& bytes)
{
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull()) return {};
    const int side = 160;
    // Expanding makes the shorter side 160, so 1600 x 800 becomes 320 x 160 and the middle square
    // that the table row cuts out still has 160 pixels a side. A picture no larger than 160 either
    // way is kept as it is.
    if (image.width() > side || image.height() > side) {
        image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    return image;
}

// Adds exactly one entry to `lineImages` per invoice line, in line order, because the table looks
// images up by line index. A line without a product or a picture gets a null image instead of
// being skipped.
SalesOrderDocument readDocument(const SalesOrderPrintRequest& request, const QString& databasePath, bool showTaxes,
                                const QDateTime& at)
{
    SalesOrderDocument document{request, {}, at, showTaxes};
    const auto db = AppDatabase::open(databasePath);
    const std::vector<Product> catalogue = ProductDataService(*db).loadProducts();
    const CatalogueDataService images(*db);
    // Keyed by product id. A product without a picture is kept here as a null image too, so it is
    // not looked up again for its next line. Copies of a QImage share their pixels, so repeated
    // lines cost little memory.
    QHash<QString, QImage> byProduct;
    document.lineImages.reserve(request.invoice.lines.size());
    for (const InvoiceLine& line : request.invoice.lines) {
        const Product* product = request.options.showProductImages
                                     ? SalesOrderPrintService::findFullProduct(catalogue, line)
                                     : nullptr;
        if (!product) {
            document.lineImages.emplace_back();
            continue;
        }
        auto found = byProduct.constFind(product->id);
        if (found == byProduct.constEnd()) {
            const std::optional<QByteArray> bytes = images.loadProductImage(product->id);
            found = byProduct.insert(product->id, bytes ? thumbnail(*bytes) : QImage());
        }
        document.lineImages.push_back(*found);
    }
    db->connection().close();
    return document;
}

// Called before the job is queued, so the job stays with the file of the user signed in at that
// moment. Without a path and without a user it throws.
QString businessFile(const QString& databasePath)
{
    if (!databasePath.isEmpty()) return databasePath;
    const std::optional<QString> user = AppDatabase::currentUsername();
    if (!user) throw NoOpenDatabaseError();
    return AppDatabase::pathFor(*user);
}

// For a failure met before a job exists: the caller finds it in the future, as the same
// PrintFailure a worker would give, and needs no separate try block.
template <typename T>
QFuture<T> failedFuture(const std::exception& error)
{
    return QtFuture::makeExceptionalFuture<T>(PrintFailure(QString::fromUtf8(error.what())));
}

}  // namespace

void SalesOrderPrintService::setClockForTesting(std::function<QDateTime()> clock)
{
    std::lock_guard lock(printClockMutex);
    printClock = std::move(clock);
}

// The clock function runs while the lock is held, so a test clock must not call now() or
// setClockForTesting itself: std::mutex cannot be locked twice by one thread.
QDateTime SalesOrderPrintService::now()
{
    std::lock_guard lock(printClockMutex);
    return printClock ? printClock() : QDateTime::currentDateTime();
}

// The result points into `catalogue` and holds only while that vector lives unchanged. Barcodes
// must match exactly, while the name "TEA" finds "Tea". Each call scans the list from its start,
// so the first match wins among duplicates.
const Product* SalesOrderPrintService::findFullProduct(const std::vector<Product>& catalogue, const InvoiceLine& line)
{
    const std::optional<QString>& barcode = line.product.barcode;
    if (barcode && !barcode->isEmpty()) {
        for (const Product& p : catalogue) {
            if (p.barcode == *barcode) return &p;
        }
        return nullptr;
    }
    for (const Product& p : catalogue) {
        if (p.name.compare(line.product.name, Qt::CaseInsensitive) == 0) return &p;
    }
    return nullptr;
}

// The lambda may hold `document` by reference because the painting is over by the time render
// returns the bytes.
QByteArray SalesOrderPrintService::renderSalesOrder(const SalesOrderDocument& document)
{
    const double m = SalesOrderLayout::kMargin;
    return PdfDocument::render(SalesOrderLayout::pageSize(document.request.options), QMarginsF(m, m, m, m),
                               QStringLiteral("Document"),
                               [&document](DocumentPainter& doc) { SalesOrderLayout::paint(doc, document); });
}

QFuture<QByteArray> SalesOrderPrintService::buildSalesOrderPdf(const SalesOrderPrintRequest& request,
                                                              const QString& databasePath)
{
    QString path;
    try {
        path = businessFile(databasePath);
    } catch (const std::exception& error) {
        return failedFuture<QByteArray>(error);
    }
    // Read before the job is queued, so a switch changed while the worker is busy does not alter
    // this document.
    const bool showTaxes = TaxService::showTaxes();
    return QtConcurrent::run(orvo::workerPool(), [request, path, showTaxes] {
        try {
            // now() is evaluated before readDocument starts, so the printed time is when the job
            // began on the worker, before the database was read.
            return renderSalesOrder(readDocument(request, path, showTaxes, now()));
        } catch (const std::exception& error) {
            throw PrintFailure(QString::fromUtf8(error.what()));
        }
    });
}

QFuture<bool> SalesOrderPrintService::printSalesOrder(const SalesOrderPrintRequest& request, const QString& databasePath)
{
    const QSizeF page = SalesOrderLayout::pageSize(request.options);
    // The continuation is bound to the application object so that the dialog opens on its thread,
    // not on the worker. The dialog answers with a future of its own, which unwrap flattens into
    // one. When the build fails, the dialog step is skipped and the exception goes on to the
    // caller.
    return buildSalesOrderPdf(request, databasePath)
        .then(QCoreApplication::instance(),
              [page](const QByteArray& pdf) { return PdfPrintDialog::print(pdf, QStringLiteral("Document"), page); })
        .unwrap();
}

QFuture<SavedDocument> SalesOrderPrintService::saveSalesOrderAsPdf(const SalesOrderPrintRequest& request,
                                                                  const QString& folder, const QString& databasePath)
{
    const QString dir = documentsPath(folder);
    // Taken here so that the continuation carries a short string instead of the whole request. An
    // invoice without an id gets 0 in the file name.
    const QString id = QString::number(request.invoice.id.value_or(0));
    // Async runs the file writing on a thread pool thread, so a slow disk does not hold up the
    // caller's thread.
    return buildSalesOrderPdf(request, databasePath).then(QtFuture::Launch::Async, [dir, id](const QByteArray& pdf) {
        try {
            if (dir.isEmpty() || !QDir().mkpath(dir)) throw std::runtime_error("The documents folder cannot be used: " + dir.toStdString());
            SavedDocument saved;
            saved.fileName = QStringLiteral("sales_order_%1_%2.pdf").arg(id).arg(now().toMSecsSinceEpoch());
            saved.path = dir + QLatin1Char('/') + saved.fileName;
            writeDocumentFile(saved.path, pdf);
            return saved;
        } catch (const std::exception& error) {
            throw PrintFailure(QString::fromUtf8(error.what()));
        }
    });
}

QFuture<bool> SalesOrderPrintService::printDeliveryLabel(const DeliveryLabelRequest& request)
{
    const QSizeF page = DeliveryLabelLayout::pageSize(request.labelSize);
    // The same chain as printSalesOrder, but there is no business file to resolve first and so no
    // early failure to wrap.
    return QtConcurrent::run(orvo::workerPool(), [request] {
               try {
                   return DeliveryLabelLayout::render(request);
               } catch (const std::exception& error) {
                   throw PrintFailure(QString::fromUtf8(error.what()));
               }
           })
        .then(QCoreApplication::instance(),
              [page](const QByteArray& pdf) { return PdfPrintDialog::print(pdf, QStringLiteral("Document"), page); })
        .unwrap();
}

// The milliseconds keep two saves within one second apart. The time 09:07:05.120 becomes
// 09-07-05-120, since Windows does not allow a colon in a file name.
QString SalesOrderPrintService::deliveryLabelFileName(qint64 invoiceId, const QDateTime& at)
{
    QString stamp = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    stamp.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    return QStringLiteral("DeliveryLabel_%1_%2.pdf").arg(invoiceId).arg(stamp);
}

QFuture<SavedDocument> SalesOrderPrintService::saveDeliveryLabelAsPdf(const DeliveryLabelRequest& request,
                                                                     const QString& documentsFolder)
{
    const QString dir = documentsPath(documentsFolder) + QStringLiteral("/Orvo");
    // Fixed at the call, so the file name tells when the save was asked for, not when a worker
    // became free.
    const QDateTime at = now();
    return QtConcurrent::run(orvo::workerPool(), [request, dir, at] {
        try {
            // mkpath also creates missing parent folders and succeeds when the folder is already
            // there.
            if (!QDir().mkpath(dir)) throw std::runtime_error("The folder cannot be created: " + dir.toStdString());
            SavedDocument saved;
            saved.fileName = deliveryLabelFileName(request.invoice.id.value_or(0), at);
            saved.path = dir + QLatin1Char('/') + saved.fileName;
            writeDocumentFile(saved.path, DeliveryLabelLayout::render(request));
            return saved;
        } catch (const std::exception& error) {
            throw PrintFailure(QString::fromUtf8(error.what()));
        }
    });
}

}  // namespace orvo
