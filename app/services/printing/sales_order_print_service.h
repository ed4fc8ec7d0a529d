// Prints or saves the A4 sales document and the delivery label. The A4
// document is built on a worker with its own connection to the business file:
// the catalogue is read once (without images), each matched product's image
// once, then the pages are written. Printing goes through the system print
// dialog (PdfPrintDialog) and answers whether a job was handed over; saving
// writes the file whole into the documents folder. Static; called on the UI
// thread, futures finish there.
#pragma once

#include "app/services/printing/delivery_label.h"
#include "app/services/printing/sales_order_document.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

struct Product;

struct SavedDocument {
    QString path;
    QString fileName;
};

class SalesOrderPrintService {
public:
    // The pages of the document as PDF bytes, built on a worker; `databasePath`
    // is the business file (the signed-in user's when empty). Failures of
    // reading the catalogue or writing the pages fail the future.
    [[nodiscard]] static QFuture<QByteArray> buildSalesOrderPdf(const SalesOrderPrintRequest& request,
                                                                const QString& databasePath = {});
    // True when the print dialog handed the job over; false when cancelled.
    [[nodiscard]] static QFuture<bool> printSalesOrder(const SalesOrderPrintRequest& request,
                                                       const QString& databasePath = {});
    // "sales_order_<id>_<ms>.pdf" in `folder` (the documents folder when empty).
    [[nodiscard]] static QFuture<SavedDocument> saveSalesOrderAsPdf(const SalesOrderPrintRequest& request,
                                                                    const QString& folder = {},
                                                                    const QString& databasePath = {});

    // The first catalogue product of the line's barcode, else (without a
    // barcode) of its name in any case; none when the barcode finds nothing.
    [[nodiscard]] static const Product* findFullProduct(const std::vector<Product>& catalogue, const InvoiceLine& line);
    // Builds the document from what is already read (benchmarks, tests).
    [[nodiscard]] static QByteArray renderSalesOrder(const SalesOrderDocument& document);

    // True when the print dialog handed the label over; false when cancelled.
    [[nodiscard]] static QFuture<bool> printDeliveryLabel(const DeliveryLabelRequest& request);
    // "DeliveryLabel_<id>_<local ISO time, ':' and '.' as '-'>.pdf" in
    // "<documents>/Orvo", created when missing.
    [[nodiscard]] static QFuture<SavedDocument> saveDeliveryLabelAsPdf(const DeliveryLabelRequest& request,
                                                                       const QString& documentsFolder = {});
    [[nodiscard]] static QString deliveryLabelFileName(qint64 invoiceId, const QDateTime& at);

    // Tests: a fixed clock; an empty function restores the real one.
    static void setClockForTesting(std::function<QDateTime()> clock);
    [[nodiscard]] static QDateTime now();
};

}  // namespace orvo
