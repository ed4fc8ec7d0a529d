// The A4 sales document (any document kind) as the printing layer paints it:
// the request the screens fill, the fixed-budget paging, and the painting of
// every page (header, customer and delivery blocks on the first page, the
// item table split over the pages, totals and footer on the last). Amounts
// are written in the document's own currency. Painting is pure: any thread.
#pragma once

#include "app/models/invoice.h"
#include "app/services/printing/print_delivery_details.h"
#include "app/services/printing/sales_order_print_options.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class DocumentPainter;

// What the invoice details screen and the sales orders list hand over.
struct SalesOrderPrintRequest : PrintDeliveryDetails {
    SalesOrderPrintOptions options;
    QString serverName;
    QDateTime timeOrderTaken;
};

// The page count and the rows of each page, known before anything is laid out.
struct SalesOrderPaging {
    double rowHeight = 35;
    bool deliveryBlock = false;
    int firstCapacity = 0;
    int laterCapacity = 0;
    std::vector<int> rowsPerPage;

    // Pages before the rows' first page: a delivery block that goes on over them.
    int leadPages = 0;

    [[nodiscard]] int pageCount() const { return int(rowsPerPage.size()); }
    // The page whose table shows the column header: the next one when the
    // rows' first page has none.
    [[nodiscard]] int tableStartPage() const { return leadPages + (firstCapacity == 0 ? 1 : 0); }
    // Puts `pages` pages without rows before the rows' first page.
    void startAfter(int pages)
    {
        leadPages = pages;
        rowsPerPage.insert(rowsPerPage.begin(), size_t(pages), 0);
    }
    // `firstExtra` and `everyExtra`: how far measured blocks outgrow their fixed
    // reserves on the first page and on every page; they take rows instead.
    [[nodiscard]] static SalesOrderPaging of(const SalesOrderPrintOptions& options, OrderType type, int lineCount,
                                             double firstExtra = 0, double everyExtra = 0);
};

// The sums of the totals block, in the document's currency.
struct SalesOrderTotals {
    double subtotal = 0;
    double itemDiscount = 0;
    double orderDiscount = 0;
    double net = 0;
    double tax = 0;
    double total = 0;
    std::vector<double> lineTotals;  // one per line: what its Total column shows

    [[nodiscard]] static SalesOrderTotals of(const Invoice& invoice);
};

// A request with everything read for it: the line images and the moment of writing.
struct SalesOrderDocument {
    SalesOrderPrintRequest request;
    // One per invoice line; a null image leaves the square empty.
    std::vector<QImage> lineImages;
    QDateTime writtenAt;
    bool showTaxes = true;  // the business's show-taxes switch at the time of the request

    [[nodiscard]] bool hasLineImage() const
    {
        for (const QImage& image : lineImages)
            if (!image.isNull()) return true;
        return false;
    }
};

// The payment status chip of printed documents: green when paid, orange when
// partly paid, red otherwise.
struct PaymentChipColors {
    QColor ink;
    QColor fill;

    [[nodiscard]] static PaymentChipColors of(PaymentStatus status);
};

class SalesOrderLayout {
public:
    static constexpr double kMargin = 20;
    static constexpr double kA4Width = 595.28;
    static constexpr double kA4Height = 841.89;

    [[nodiscard]] static QSizeF pageSize(const SalesOrderPrintOptions& options);
    // Paints every page; the device's pages carry the 20-point margin.
    static void paint(DocumentPainter& doc, const SalesOrderDocument& document);
    // The unit price as printed: with the document's tax added when taxes are
    // hidden and prices exclude it.
    [[nodiscard]] static double displayPrice(const Invoice& invoice, double price, bool showTaxes);
    // The line caption with its pack breakdown: "Tea (2 packs + 1 unit)".
    [[nodiscard]] static QString displayName(const InvoiceLine& line);
    // "05/03/2025", "09:07", "05/03/2025 at 09:07".
    [[nodiscard]] static QString formatDate(const QDateTime& at);
    [[nodiscard]] static QString formatTime(const QDateTime& at);
    [[nodiscard]] static QString formatDateTime(const QDateTime& at);
    [[nodiscard]] static QString badgeText(OrderType type);
};

}  // namespace orvo
