/*
 * Lays out a sales order and paints it over as many pages as its rows and delivery text need.
 * SalesOrderLayout::paint first measures the blocks on a Page without a painter, feeds what
 * outgrows the fixed allowances into SalesOrderPaging, then draws page by page from that plan.
 * Page's block methods return the height they take, drawn or not, so one piece of code serves both
 * passes and the two must agree. The small helpers below settle the wording, prices and colours
 * that go into the blocks.
 */
#include "app/services/printing/sales_order_document.h"
#include "app/services/printing/sales_order_document_parts.h"

#include "app/core/app_logger.h"
#include "app/models/document_figures.h"
#include "app/models/order_type.h"
#include "app/services/money/currency_service.h"
#include "app/services/printing/barcode_vectors.h"
#include "app/services/printing/document_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace sales_order_parts {

// The box is the text plus 8 of padding on each side, 3 above and below, and 1 spare in width. `w`
// and `h` are optional and are filled even when nothing is drawn, which lets callers reserve room
// first.
void Page::badge(double x, double y, const QString& t, const TextStyle& s, const QColor& fill, bool draw, double* w,
                 double* h) const
{
    const double bw = doc.textWidth(t, s) + 1 + 16;
    // Measured in a practically endless width, so the label counts as a single line.
    const double bh = doc.textHeight(t, s, 1e6) + 6;
    if (draw) {
        roundedBox(doc.painter(), QRectF(x, y, bw, bh), 4, fill);
        doc.drawText(QRectF(x, y + 3, bw, bh - 6), t, s, Qt::AlignHCenter);
    }
    if (w) *w = bw;
    if (h) *h = bh;
}

// The left part gets two thirds of the inner width, the right part the rest. Each part is a lambda
// run twice, from y = 0 to measure and then to paint; its advance of y must never depend on
// `paint`, or the box would not match its content.
double Page::header(double top, bool draw) const
{
    const SalesOrderPrintRequest& r = d.request;
    const double innerX = left() + kBoxPad;
    const double innerW = width() - 2 * kBoxPad;
    const double leftW = innerW * 2 / 3;
    const double rightW = innerW - leftW;
    const double rightX = innerX + leftW;
    const bool logo = r.options.showCompanyLogo && r.logoBytes && !r.logoBytes->isEmpty();
    QImage logoImage;
    if (logo) logoImage.loadFromData(*r.logoBytes);
    // Measured and painted alike: a code without bars shows as its text alone.
    const std::vector<QRectF> orderBars = r.options.showOrderBarcode && filled(r.barcode)
                                              ? BarcodeVectors::code128OrNone(*r.barcode, 150, 40)
                                              : std::vector<QRectF>();

    // Both parts are measured first, so they can be centred on each other.
    auto leftPart = [&](double y, bool paint) {
        const double start = y;
        // Bytes that do not decode leave the image null, and then no room is kept for a logo.
        if (!logoImage.isNull()) {
            // Fits the logo into leftW by 50 with its proportions kept. The advance is 58 whatever
            // the fitted height: a 600 by 60 logo in a width of 300 is drawn 300 by 30 and still
            // takes 58.
            const QSizeF fitted = QSizeF(logoImage.size()).scaled(QSizeF(leftW, 50), Qt::KeepAspectRatio);
            if (paint && doc.painter()) doc.painter()->drawImage(QRectF(innerX, y, fitted.width(), fitted.height()), logoImage);
            y += 50 + 8;
        }
        y += text(innerX, y, leftW, r.companyName, userStyle(22, QColor(0x42, 0x42, 0x42), QFont::Bold), paint);
        y += 4;
        double bh = 0;
        badge(innerX, y, SalesOrderLayout::badgeText(r.invoice.orderType), style(11, Qt::white, QFont::Bold),
              [&] {
                  // Types not named here share the blue, including the returns and credit notes
                  // that badgeText labels on their own.
                  switch (r.invoice.orderType) {
                  case OrderType::posOrder: return QColor(0x42, 0x42, 0x42);
                  case OrderType::salesOrder: return QColor(0x4C, 0xAF, 0x50);
                  case OrderType::purchaseOrder: return QColor(0xFF, 0x98, 0x00);
                  case OrderType::quotation: return QColor(0x9C, 0x27, 0xB0);
                  case OrderType::subscriptionOrder: return QColor(0x3F, 0x51, 0xB5);
                  default: return QColor(0x21, 0x96, 0xF3);
                  }
              }(),
              paint, nullptr, &bh);
        return y + bh - start;
    };
    auto rightPart = [&](double y, bool paint) {
        const double start = y;
        const auto end = std::optional<Qt::Alignment>(Qt::AlignRight);
        y += text(rightX, y, rightW, QStringLiteral("#") + r.invoice.number(),
                  style(28, QColor(0x42, 0x42, 0x42), QFont::Bold), paint, end);
        if (r.options.showOrderBarcode && filled(r.barcode)) {
            y += 8;
            const double bx = rightX + rightW - 150;
            // The bars come relative to their own origin and are moved to a 150 wide block at the
            // right edge. Without bars their 42 of height is not taken, and the code's text moves
            // up.
            if (!orderBars.empty()) {
                if (paint && doc.painter()) {
                    for (const QRectF& bar : orderBars) doc.painter()->fillRect(bar.translated(bx, y), Qt::black);
                }
                y += 40 + 2;
            }
            y += text(bx, y, 150, *r.barcode, style(10), paint, Qt::AlignHCenter);
        }
        y += 8;
        const QDateTime date = r.invoice.date;
        y += text(rightX, y, rightW, SalesOrderLayout::formatDate(date), style(12, QColor(0x61, 0x61, 0x61)), paint, end);
        y += text(rightX, y, rightW, SalesOrderLayout::formatTime(date), style(12, QColor(0x61, 0x61, 0x61)), paint, end);
        y += 4;
        y += text(rightX, y, rightW, r.serverName, style(11, QColor(0x75, 0x75, 0x75)), paint, end);
        return y - start;
    };
    const double lh = leftPart(0, false);
    const double rh = rightPart(0, false);
    // The taller part sets the height and the shorter is centred against it: with 80 on the left
    // and 100 on the right, the left starts 10 lower.
    const double inner = std::max(lh, rh);
    const double h = inner + 2 * kBoxPad;
    if (draw) {
        roundedBox(doc.painter(), QRectF(left(), top, width(), h), 8, QColor(0xFA, 0xFA, 0xFA));
        leftPart(top + kBoxPad + (inner - lh) / 2, true);
        rightPart(top + kBoxPad + (inner - rh) / 2, true);
    }
    return h;
}

// The payment chip is measured before the texts, because they wrap in the width it leaves, less a
// gap of 8.
double Page::customer(double top, bool draw) const
{
    const Contact& c = d.request.invoice.customer;
    const double x = left() + kBarWidth + kBoxPad;
    const PaymentStatus status = d.request.invoice.paymentStatus;
    const bool refund = isRefundKind(d.request.invoice.orderType);
    // Refund kinds get their own wording, with CREDITED for whatever is neither paid nor partly
    // paid. The colours still follow the status alone, so a CREDITED chip has the unpaid red.
    const QString chip = refund ? (status == PaymentStatus::paid            ? QStringLiteral("REFUNDED")
                                   : status == PaymentStatus::partiallyPaid ? QStringLiteral("PART REFUNDED")
                                                                            : QStringLiteral("CREDITED"))
                         : status == PaymentStatus::paid          ? QStringLiteral("PAID")
                         : status == PaymentStatus::partiallyPaid ? QStringLiteral("PARTIALLYPAID")
                                                                  : QStringLiteral("UNPAID");
    const PaymentChipColors colors = PaymentChipColors::of(status);
    double chipW = 0, chipH = 0;
    badge(0, 0, chip, style(11, colors.ink, QFont::Bold), colors.fill, false, &chipW, &chipH);
    const double w = width() - kBarWidth - 2 * kBoxPad - chipW - 8;

    auto texts = [&](double y, bool paint) {
        const double start = y;
        TextStyle label = style(10, QColor(0x75, 0x75, 0x75), QFont::Bold);
        label.letterSpacing = 1;
        y += text(x, y, w, QStringLiteral("CUSTOMER"), label, paint);
        y += 4;
        y += text(x, y, w, c.name, userStyle(15, Qt::black, QFont::Bold), paint);
        if (filled(c.position)) {
            y += 2;
            y += text(x, y, w, *c.position, userStyle(11, QColor(0x75, 0x75, 0x75)), paint);
        }
        if (filled(c.phoneNumber) || filled(c.email)) {
            y += 4;
            QString joined;
            if (filled(c.phoneNumber)) joined = *c.phoneNumber;
            if (filled(c.phoneNumber) && filled(c.email)) joined += QStringLiteral("  •  ");
            if (filled(c.email)) joined += *c.email;
            y += text(x, y, w, joined, style(11, QColor(0x61, 0x61, 0x61)), paint);
        }
        return y - start;
    };
    // A chip taller than the texts still fits, since the block takes the larger of the two
    // heights.
    const double inner = std::max(texts(0, false), chipH);
    const double h = inner + 2 * kBoxPad;
    if (draw) {
        if (doc.painter()) doc.painter()->fillRect(QRectF(left(), top, kBarWidth, h), QColor(0xBD, 0xBD, 0xBD));
        texts(top + kBoxPad, true);
        badge(left() + width() - kBoxPad - chipW, top + (h - chipH) / 2, chip, style(11, colors.ink, QFont::Bold),
              colors.fill, true);
    }
    return h;
}

}  // namespace sales_order_parts

PaymentChipColors PaymentChipColors::of(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::paid: return {QColor(0x2E, 0x7D, 0x32), QColor(0xC8, 0xE6, 0xC9)};
    case PaymentStatus::partiallyPaid: return {QColor(0xEF, 0x6C, 0x00), QColor(0xFF, 0xE0, 0xB2)};
    // Leaves the switch for the red below, which also serves as the answer for any value not
    // listed.
    case PaymentStatus::unpaid: break;
    }
    return {QColor(0xC6, 0x28, 0x28), QColor(0xFF, 0xCD, 0xD2)};
}

// Splits the rows over pages from fixed allowances plus the measured extras. Take a height of 842
// with customer block and footer, no images, delivery or extras: the first page loses 400 and
// holds floor(362 / 35) = 10 rows, later ones lose 140 and hold floor(622 / 35) = 17. Thirty lines
// then give 10, 17 and 3.
SalesOrderPaging SalesOrderPaging::of(const SalesOrderPrintOptions& o, OrderType type, int lineCount, double firstExtra,
                                      double everyExtra)
{
    SalesOrderPaging p;
    // Landscape uses the short side as height, in step with pageSize.
    const double height = o.isLandscape() ? SalesOrderLayout::kA4Width : SalesOrderLayout::kA4Height;
    p.rowHeight = o.showProductImages ? 50 : 35;
    p.deliveryBlock = type == OrderType::deliveryOrder && o.anyDeliverySwitch();
    const double footer = o.showFooter ? 60 : 0;
    const double extra = std::max(0.0, everyExtra);
    // Totals (80) and footer are reserved on each page, though they print only on the last,
    // because any page may turn out to be the last.
    const double first =
        160 + (o.showCustomerDetails ? 100 : 0) + (p.deliveryBlock ? 180 : 0) + 80 + footer + std::max(0.0, firstExtra) + extra;
    const double later = 80 + footer + extra;
    p.firstCapacity = int(std::floor((height - 40 - (first + 40)) / p.rowHeight));
    // Room for a single row, or a negative result, counts as none: the table then starts on the
    // next page.
    if (p.firstCapacity < 2) p.firstCapacity = 0;
    // At least one row, or the loop below would never use up `rest`.
    p.laterCapacity = std::max(1, int(std::floor((height - 40 - (later + 40)) / p.rowHeight)));
    const int n = std::max(0, lineCount);
    // Also covers an order without lines, which still gets one page with zero rows.
    if (n <= p.firstCapacity) {
        p.rowsPerPage = {n};
        return p;
    }
    p.rowsPerPage.push_back(p.firstCapacity);
    for (int rest = n - p.firstCapacity; rest > 0; rest -= p.laterCapacity) {
        p.rowsPerPage.push_back(std::min(rest, p.laterCapacity));
    }
    return p;
}

SalesOrderTotals SalesOrderTotals::of(const Invoice& invoice)
{
    // The stored document's own rounded figures: the form adds up to its total.
    const DocumentFigures f = DocumentFigures::ofStored(invoice);
    SalesOrderTotals t;
    t.subtotal = f.subtotal;
    t.itemDiscount = f.itemDiscount;
    t.orderDiscount = f.orderDiscount;
    t.net = f.net;
    t.tax = f.tax;
    t.total = f.total;
    t.lineTotals.reserve(f.lines.size());
    // Keeps the order of the figures' lines, so an index means the same line in both.
    for (const DocumentLineFigures& line : f.lines) t.lineTotals.push_back(line.amount);
    return t;
}

QSizeF SalesOrderLayout::pageSize(const SalesOrderPrintOptions& options)
{
    return options.isLandscape() ? QSizeF(kA4Height, kA4Width) : QSizeF(kA4Width, kA4Height);
}

void SalesOrderLayout::paint(DocumentPainter& doc, const SalesOrderDocument& document)
{
    const SalesOrderPrintRequest& r = document.request;
    const int n = int(r.invoice.lines.size());
    // A first plan without extras; it tells whether there is a delivery block and stands as it is
    // when nothing outgrows its allowance.
    SalesOrderPaging paging = SalesOrderPaging::of(r.options, r.invoice.orderType, n);
    std::vector<sales_order_parts::DeliveryPiece> pieces;
    {
        // The budgets are fixed allowances; a long name, address or note can
        // outgrow them, and the rows then give way rather than run off the page.
        DocumentPainter measure(nullptr, doc.metricsDevice(), doc.area());
        // Same metrics device and area as the real page, so texts wrap here as they will when
        // painted.
        const sales_order_parts::Page m{measure, document, paging, r.invoice.historicalMainCurrency};
        // Only the excess over the allowance counts: a header of 190 with its gap of 8 against 160
        // adds 38.
        double first = std::max(0.0, m.header(0, false) + 8 - 160);
        if (r.options.showCustomerDetails) first += std::max(0.0, m.customer(0, false) + 8 - 100);
        if (paging.deliveryBlock) {
            // Must equal the y at which the drawing loop below reaches the delivery block, since
            // the pieces are cut to the room left under it.
            const double above = m.header(0, false) + 8 + (r.options.showCustomerDetails ? m.customer(0, false) + 8 : 0);
            pieces = m.deliveryPieces(doc.area().top() + above);
            const double tail = pieces.empty() ? 0 : m.deliveryPiece(pieces.back(), 0, false) + 8;
            // A block that goes on over pages leaves only its tail above the rows.
            if (pieces.size() > 1) first = tail - 160 - (r.options.showCustomerDetails ? 100 : 0) - 180;
            else first += std::max(0.0, tail - 180);
        }
        double every = std::max(0.0, 8 + m.totals(0) - 80);
        if (r.options.showFooter) every += std::max(0.0, m.footerHeight() - 60);
        if (first > 0 || every > 0) paging = SalesOrderPaging::of(r.options, r.invoice.orderType, n, first, every);
        // Has to follow the new plan above, which replaces `paging` whole. Three pieces mean two
        // pages before the one with the tail.
        if (pieces.size() > 1) paging.startAfter(int(pieces.size()) - 1);
    }
    AppLogger::d(QStringLiteral("Sales Order Print: %1 items, %2 pages (minimized layout)")
                     .arg(r.invoice.lines.size())
                     .arg(paging.pageCount()));
    AppLogger::d(QStringLiteral("First page items: %1, Subsequent page items: %2")
                     .arg(paging.firstCapacity)
                     .arg(paging.laterCapacity));
    const sales_order_parts::Page page{doc, document, paging, r.invoice.historicalMainCurrency};
    int firstLine = 0;
    // One delivery piece goes on each page from the first, so the plan needs at least as many
    // pages as there are pieces. `firstLine` carries the count of rows already placed from page to
    // page.
    for (int k = 0; k < paging.pageCount(); ++k) {
        if (k > 0) doc.newPage();
        double y = doc.area().top();
        if (k == 0) {
            y += page.header(y, true) + 8;
            if (r.options.showCustomerDetails) y += page.customer(y, true) + 8;
        }
        if (k < int(pieces.size())) {
            const double h = page.deliveryPiece(pieces[size_t(k)], y, true);
            // An empty piece takes no height and so gets no gap either.
            if (h > 0) y += h + 8;
        }
        const int rows = paging.rowsPerPage[size_t(k)];
        if (k >= paging.tableStartPage()) y += page.table(y, k, firstLine, rows);
        firstLine += rows;
        // Totals follow the last rows directly; the footer's height is not part of `y`.
        if (k + 1 == paging.pageCount()) {
            y += 8;
            y += page.totals(y);
            if (r.options.showFooter) page.footer();
        }
        doc.setY(y);
    }
}

// Tax is folded into the price only when it is not shown separately and the stored price lacks it:
// 100 at 15 percent becomes 115. Otherwise the price is returned as stored.
double SalesOrderLayout::displayPrice(const Invoice& invoice, double price, bool showTaxes)
{
    if (!showTaxes && !invoice.historicalTaxIncluded) return price + price * invoice.historicalTaxPercentage / 100.0;
    return price;
}

// Adds the quantity as packs and loose units to a packaged product's name. With 12 per pack, 30
// reads "2 packs + 6 units", 24 reads "2 packs" and 5 reads "5 units".
QString SalesOrderLayout::displayName(const InvoiceLine& line)
{
    const QString& name = line.product.name;
    // A pack size of zero has to leave here, before the division and remainder below.
    if (!line.packageProductId || !line.quantityPerPack || *line.quantityPerPack == 0) return name;
    const qint64 size = *line.quantityPerPack;
    const qint64 packs = line.quantity / size;
    qint64 units = line.quantity % size;
    if (units < 0) units += std::abs(size);
    auto word = [](qint64 n, const char* one, const char* many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    if (packs == 0 && units > 0) return name + QStringLiteral(" (") + word(units, "unit", "units") + QLatin1Char(')');
    if (packs > 0 && units == 0) return name + QStringLiteral(" (") + word(packs, "pack", "packs") + QLatin1Char(')');
    return name + QStringLiteral(" (") + word(packs, "pack", "packs") + QStringLiteral(" + ") +
           word(units, "unit", "units") + QLatin1Char(')');
}

// Printed in the time zone of the machine, so one instant can show different days on different
// machines; formatTime converts the same way.
QString SalesOrderLayout::formatDate(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString SalesOrderLayout::formatTime(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString SalesOrderLayout::formatDateTime(const QDateTime& at)
{
    return formatDate(at) + QStringLiteral(" at ") + formatTime(at);
}

QString SalesOrderLayout::badgeText(OrderType type)
{
    switch (type) {
    case OrderType::posOrder: return QStringLiteral("POS Receipt");
    case OrderType::salesOrder: return QStringLiteral("Sales Order");
    case OrderType::purchaseOrder: return QStringLiteral("Purchase Order");
    case OrderType::quotation: return QStringLiteral("Quotation");
    case OrderType::subscriptionOrder: return QStringLiteral("Subscription Order");
    case OrderType::salesReturn:
    case OrderType::purchaseReturn:
    case OrderType::creditNote: return orderTypeLabel(type);
    // Delivery orders have no case of their own and read "Invoice" too.
    default: return QStringLiteral("Invoice");
    }
}

}  // namespace orvo
