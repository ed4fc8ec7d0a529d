// The printed sales order's item table, split over the pages, its totals
// and its footer.
#include "app/services/printing/sales_order_document.h"
#include "app/services/printing/sales_order_document_parts.h"

#include "app/models/order_type.h"
#include "app/models/return_credit_cap.h"
#include "app/services/money/currency_service.h"
#include "app/services/printing/document_painter.h"
#include "app/utils/percent_text.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvo::sales_order_parts {

// The table's columns, from the left edge of the row's inset.
struct Columns {
    // `x` is a position on the page, not an offset within the row. A hidden column keeps a width
    // of 0, so the columns after it close up without a special case.
    struct Column {
        double x = 0;
        double w = 0;
    };
    Column image, product, barcode, qty, price, disc, total;
    bool hasImage = false, hasBarcode = false, hasDisc = false;
    double square = 0;

    // No image column when no line has an image: a column of empty squares tells nothing.
    Columns(double left, double width, const SalesOrderPrintOptions& o, double rowHeight, bool anyImage)
        : hasImage(o.showProductImages && anyImage), hasBarcode(o.showProductBarcodes), hasDisc(o.showDiscountDetails)
    {
        // A row is exactly the paging's row height, so the image square never outgrows it.
        square = std::min(width * 0.07, rowHeight - 12);
        // With a width of 500, images and discounts shown and barcodes hidden, the inner width is
        // 484. Image 44, quantity 40, price 60, discount 50 and total 70 take 264 of it, which
        // leaves 220 for the product.
        const double inner = width - 2 * kRowInsetX;
        image.w = hasImage ? width * 0.08 + 4 : 0;
        barcode.w = hasBarcode ? width * 0.14 : 0;
        qty.w = width * 0.08;
        price.w = width * 0.12;
        disc.w = hasDisc ? width * 0.10 : 0;
        total.w = width * 0.14;
        // The product column takes the remainder. With every column shown that is 0.34 of the
        // width less 20, so the floor of 20 matters only below a width of about 118.
        product.w = std::max(20.0, inner - image.w - barcode.w - qty.w - price.w - disc.w - total.w);
        double x = left + kRowInsetX;
        // The order of this list is the printed order. The table header and the rows each build
        // their own Columns from the same inputs, which is what keeps headings and cells in line.
        for (Column* c : {&image, &product, &barcode, &qty, &price, &disc, &total}) {
            c->x = x;
            x += c->w;
        }
    }
};

namespace {

// An amount, a quantity or a barcode is set smaller rather than broken over
// lines a fixed-height row cannot hold (a large amount in LBP, a long barcode).
TextStyle oneLine(const DocumentPainter& doc, const QString& text, const TextStyle& base, double width)
{
    // Each step scales the size by the ratio of room to need, less 3 percent, and goes down by at
    // least 0.2 until it meets the floor. At size 10, a text needing 100 points in a 60-point
    // column goes to 5.8 and is measured again. The loop ends at 5 points or after 12 tries, even
    // if the text is still too wide.
    TextStyle s = base;
    double need = doc.textWidth(text, s) + 1;
    for (int tries = 0; need > width && s.size > 5.0 && tries < 12; ++tries) {
        s.size = std::max(5.0, std::min(s.size - 0.2, std::floor(s.size * width / need * 0.97 * 10) / 10));
        need = doc.textWidth(text, s) + 1;
    }
    return s;
}

// The product name cut, with an ellipsis, to the lines that fit in `height`.
QString fittedName(const DocumentPainter& doc, const QString& name, const TextStyle& s, double width, double height)
{
    if (doc.textHeight(name, s, width) <= height) return name;
    const QChar ellipsis(0x2026);
    // Searches for the longest prefix that fits together with the ellipsis. `mid` is rounded up so
    // that `lo = mid` always moves on: with 3 and 4 left it tests 4, where rounding down would
    // test 3 for ever. If no prefix fits, the ellipsis stands alone.
    qsizetype lo = 0, hi = name.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (doc.textHeight(name.left(mid).trimmed() + ellipsis, s, width) <= height) lo = mid;
        else hi = mid - 1;
    }
    return name.left(lo).trimmed() + ellipsis;
}

}  // namespace

// Returns the height used, so that the first row starts right below the rule: with headings 13
// points high, 8 + 13 + 8 + 1 = 30.
double Page::tableHeader(double top) const
{
    const Columns cols(left(), width(), d.request.options, paging.rowHeight, d.hasLineImage());
    const TextStyle s = style(11, QColor(0x61, 0x61, 0x61), QFont::Bold);
    // Measured in a box far wider than the page, so the result is the height of a single line.
    const double h = doc.textHeight(QStringLiteral("Product"), s, 1e6);
    const double y = top + 8;
    text(cols.product.x, y, cols.product.w, QStringLiteral("Product"), s, true, Qt::AlignLeft);
    if (cols.hasBarcode) text(cols.barcode.x, y, cols.barcode.w, QStringLiteral("Barcode"), s, true, Qt::AlignHCenter);
    text(cols.qty.x, y, cols.qty.w, QStringLiteral("Qty"), s, true, Qt::AlignHCenter);
    text(cols.price.x, y, cols.price.w, QStringLiteral("Price"), s, true, Qt::AlignRight);
    if (cols.hasDisc) text(cols.disc.x, y, cols.disc.w, QStringLiteral("Disc"), s, true, Qt::AlignHCenter);
    text(cols.total.x, y, cols.total.w, QStringLiteral("Total"), s, true, Qt::AlignRight);
    const double bottom = y + h + 8;
    line(doc.painter(), left(), left() + width(), bottom, 1, QColor(0xBD, 0xBD, 0xBD));
    return bottom + 1 - top;
}

// Draws one line of the invoice in exactly the paging's row height, whatever it holds, because the
// number of rows per page was settled beforehand. Content is therefore shrunk or cut to fit, and
// centred on `mid`.
void Page::row(double top, const InvoiceLine& l, double lineTotal, const QImage& image) const
{
    const Columns cols(left(), width(), d.request.options, paging.rowHeight, d.hasLineImage());
    const double h = paging.rowHeight;
    const double mid = top + h / 2;
    QPainter* p = doc.painter();
    if (cols.hasImage) {
        const QRectF square(cols.image.x, mid - cols.square / 2, cols.square, cols.square);
        QPainterPath clip;
        clip.addRoundedRect(square, 4, 4);
        // Shapes and images need the painter itself, so they are skipped when there is none; the
        // text below goes through `doc` in either case.
        if (p) {
            p->fillPath(clip, QColor(0xF5, 0xF5, 0xF5));
            if (!image.isNull()) {
                // Covering the square: the image's middle, cut to a square.
                const int side = std::min(image.width(), image.height());
                // A 320 x 160 picture gives a side of 160 and a source that starts at x = 80, y =
                // 0.
                const QRect source((image.width() - side) / 2, (image.height() - side) / 2, side, side);
                // Without save and restore, the rounded clip would stay in force and cut off what
                // is drawn after the image.
                p->save();
                p->setClipPath(clip);
                p->drawImage(square, image, source);
                p->restore();
            }
        }
    }
    // The text is shrunk first and its height measured afterwards, so the centring uses the size
    // that is really drawn.
    auto centred = [&](const Columns::Column& c, const QString& t, const TextStyle& base, Qt::Alignment a) {
        const TextStyle s = oneLine(doc, t, base, c.w);
        const double th = doc.textHeight(t, s, 1e6);
        doc.drawText(QRectF(c.x, mid - th / 2, c.w, th), t, s, a);
    };
    const TextStyle nameStyle = userStyle(11);
    const std::optional<QString>& category = l.product.categoryName;
    // Includes the 1-point gap above the category, which is why the drawing below uses `catH - 1`.
    // It is 0 without a category, and the name then has the row to itself.
    const double catH = filled(category) ? 1 + doc.textHeight(*category, style(9), 1e6) : 0;
    // The row keeps its height: a long name is cut to the lines it has room for.
    const double room = std::max(doc.textHeight(QStringLiteral("X"), nameStyle, 1e6), h - 2 * 6 - catH);
    // A 35-point row without a category leaves 35 - 12 = 23 points for the name, and `room` never
    // drops below one line. The 4 points taken off the column width keep the name clear of the
    // next column; fitting, measuring and drawing must all use that same width, or the line breaks
    // would differ.
    const QString name = fittedName(doc, SalesOrderLayout::displayName(l), nameStyle, cols.product.w - 4, room);
    const double nameH = doc.textHeight(name, nameStyle, cols.product.w - 4);
    // Name and category are centred as one block, so a shorter name moves both closer to the
    // middle.
    double y = mid - (nameH + catH) / 2;
    doc.drawText(QRectF(cols.product.x, y, cols.product.w - 4, nameH), name, nameStyle, std::nullopt);
    if (filled(category)) {
        const TextStyle catStyle = style(9, QColor(0x9E, 0x9E, 0x9E));
        doc.drawText(QRectF(cols.product.x, y + nameH + 1, cols.product.w - 4, catH - 1),
                     fittedName(doc, *category, catStyle, cols.product.w - 4, catH - 1), catStyle, Qt::AlignLeft);
    }
    if (cols.hasBarcode) {
        const bool has = filled(l.product.barcode);
        centred(cols.barcode, has ? *l.product.barcode : QStringLiteral("-"), style(9), Qt::AlignHCenter);
    }
    centred(cols.qty, QString::number(l.quantity), style(10), Qt::AlignHCenter);
    centred(cols.price, unitPrice(SalesOrderLayout::displayPrice(d.request.invoice, l.price, d.showTaxes)), style(10),
            Qt::AlignRight);
    if (cols.hasDisc) {
        // A line without a discount shows a grey dash, not "0%".
        if (l.discountPercent > 0) {
            centred(cols.disc, shownPercent(l.discountPercent) + QLatin1Char('%'),
                    style(10, QColor(0xC6, 0x28, 0x28)), Qt::AlignHCenter);
        } else {
            centred(cols.disc, QStringLiteral("-"), style(10, QColor(0x9E, 0x9E, 0x9E)), Qt::AlignHCenter);
        }
    }
    centred(cols.total, money(lineTotal), style(11, Qt::black, QFont::Bold), Qt::AlignRight);
    // The rule lies inside the row's last half point, so it adds nothing to the row height.
    line(p, left(), left() + width(), top + h - 0.5, 0.5, QColor(0xEE, 0xEE, 0xEE));
}

// Paints lines `firstLine` to `firstLine + rows - 1` and returns the height used. The caller must
// keep that range within the invoice's lines, as the index is not checked here. `rows` may be 0,
// for a page that holds no table rows.
double Page::table(double top, int page, int firstLine, int rows) const
{
    double y = top;
    // Pages count from 0. With one lead page and no room for rows on the page after it,
    // tableStartPage gives 1 + 1 = 2, so the column header waits for the third page.
    if (page == paging.tableStartPage()) y += tableHeader(y);
    const std::vector<InvoiceLine>& lines = d.request.invoice.lines;
    const SalesOrderTotals totals = SalesOrderTotals::of(d.request.invoice);
    for (int i = firstLine; i < firstLine + rows; ++i) {
        // The images may be fewer than the lines, and a line past their end is drawn with a null
        // image. The line totals need no such test, as they hold one entry per line.
        row(y, lines[size_t(i)], totals.lineTotals[size_t(i)],
            size_t(i) < d.lineImages.size() ? d.lineImages[size_t(i)] : QImage());
        y += paging.rowHeight;
    }
    // Every page but the last carries this note: page 0 of three prints "(1 of 3)". Its text and
    // the 10 points above and below count towards the returned height.
    if (page + 1 < paging.pageCount()) {
        TextStyle s = style(9, QColor(0x9E, 0x9E, 0x9E));
        s.italic = true;
        y += 10;
        y += text(left(), y, width(),
                  QStringLiteral("Continued on next page... (%1 of %2)").arg(page + 1).arg(paging.pageCount()), s, true,
                  Qt::AlignHCenter);
        y += 10;
    }
    return y - top;
}

// Fills two columns that grow independently: discounts and tax on the left 55 percent of the
// width, the total and payments on the right 45. Both start at `y0`, and the returned height is
// that of the taller one.
double Page::totals(double top) const
{
    const Invoice& inv = d.request.invoice;
    const SalesOrderPrintOptions& o = d.request.options;
    const SalesOrderTotals t = SalesOrderTotals::of(inv);
    line(doc.painter(), left(), left() + width(), top, 1, QColor(0xBD, 0xBD, 0xBD));
    const double y0 = top + 1 + 8;
    const double rightW = width() * 0.45;
    const double leftW = width() - rightW;
    double y = y0;
    const TextStyle grey = style(11, QColor(0x75, 0x75, 0x75));
    const TextStyle red = style(11, QColor(0xC6, 0x28, 0x28));
    // The subtotal line depends on the discounts: when there are none, it is left out along with
    // them.
    if (o.showDiscountDetails && (t.itemDiscount > 0 || t.orderDiscount > 0)) {
        y += text(left(), y, leftW, QStringLiteral("Subtotal: ") + money(t.subtotal), grey, true);
        if (t.itemDiscount > 0) y += text(left(), y, leftW, QStringLiteral("Item Discount: -") + money(t.itemDiscount), red, true);
        if (t.orderDiscount > 0) {
            y += text(left(), y, leftW, QStringLiteral("Order Discount: -") + money(t.orderDiscount), red, true);
        }
    }
    // The rate printed is the one kept on the invoice. The line needs the user's option, the
    // business's switch and a tax above zero, all three.
    if (o.showTaxBreakdown && d.showTaxes && t.tax > 0) {
        y += text(left(), y, leftW,
                  QStringLiteral("Tax (%1%): ").arg(shownPercent(inv.historicalTaxPercentage)) + money(t.tax), grey, true);
    }
    const double rx = left() + leftW;
    const auto end = std::optional<Qt::Alignment>(Qt::AlignRight);
    double ry = y0;
    // Changes the wording of the total, paid and balance lines together. A return not handed back
    // in full prints "Credited: " and "Paid back: ", then "Set against balance: " for the rest.
    const bool refund = isRefundKind(inv.orderType);
    // A return's rest not handed back settled what was owed: credited, not refunded.
    const QString totalLabel = !refund ? QStringLiteral("Total: ")
                               : handedAllBack(inv.paymentStatus, inv.total, inv.amountPaid) ? QStringLiteral("Refunded: ")
                                                                                            : QStringLiteral("Credited: ");
    ry += text(rx, ry, rightW, totalLabel + money(t.total),
               style(16, Qt::black, QFont::Bold), true, end);
    // A POS order and a quotation show the total alone, whatever the payment option says.
    if (o.showPaymentDetails && inv.orderType != OrderType::posOrder && inv.orderType != OrderType::quotation) {
        ry += 4;
        ry += text(rx, ry, rightW, (refund ? QStringLiteral("Paid back: ") : QStringLiteral("Paid: ")) + money(inv.amountPaid),
                   style(12, QColor(0x1B, 0x5E, 0x20), QFont::Bold), true, end);
        // As printed: a paid document whose sums differ by a rounding crumb owes nothing.
        const double balance = CurrencyService::roundForCurrency(currency, inv.total - inv.amountPaid);
        // An overpaid document prints no balance line: a total of 100 with 120 paid gives -20.
        if (balance > 0) {
            ry += text(rx, ry, rightW,
                       (refund ? QStringLiteral("Set against balance: ") : QStringLiteral("Balance: ")) + money(balance),
                       style(12, QColor(0xB7, 0x1C, 0x1C), QFont::Bold), true, end);
        }
    }
    return std::max(y, ry) - top;
}

// Measures what footer() will draw, using the same styles, gaps and widths; a change to one must
// be made in the other, or the height reported here no longer matches the painted footer. The
// sample stamp has the same form and length as a real date and time.
double Page::footerHeight() const
{
    const TextStyle stampStyle = style(8, QColor(0x9E, 0x9E, 0x9E));
    const double smallH = doc.textHeight(QStringLiteral("01/01/2025 00:00"), stampStyle, 1e6);
    const std::optional<QString>& custom = d.request.options.customFooterText;
    if (!filled(custom)) return smallH;
    TextStyle s = userStyle(10, QColor(0x61, 0x61, 0x61));
    s.arabicRule = false;
    const double stampW = doc.textWidth(QStringLiteral("01/01/2025 00:00"), stampStyle) + 1;
    const double fromW = doc.textWidth(QStringLiteral("from zibbo"), style(8, QColor(0xBD, 0xBD, 0xBD))) + 1;
    // The custom text may wrap over several lines beside the stamp, so the taller of the two
    // decides.
    return std::max(smallH, doc.textHeight(*custom, s, width() - (stampW + 12 + fromW) - 8));
}

// Works upwards from the bottom edge of the page area instead of taking a `top`, so the footer
// sits at the same place however full the page is.
void Page::footer() const
{
    const QString stamp = SalesOrderLayout::formatDate(d.writtenAt) + QLatin1Char(' ') + SalesOrderLayout::formatTime(d.writtenAt);
    const TextStyle stampStyle = style(8, QColor(0x9E, 0x9E, 0x9E));
    const TextStyle fromStyle = style(8, QColor(0xBD, 0xBD, 0xBD));
    const QString from = QStringLiteral("from zibbo");
    const double fromW = doc.textWidth(from, fromStyle) + 1;
    const double stampW = doc.textWidth(stamp, stampStyle) + 1;
    // The stamp and the closing words stand side by side at the right edge, 12 points apart.
    const double rightW = stampW + 12 + fromW;
    const double bottom = doc.area().bottom();
    const double smallH = doc.textHeight(stamp, stampStyle, 1e6);
    text(left() + width() - rightW, bottom - smallH, stampW, stamp, stampStyle, true, Qt::AlignLeft);
    text(left() + width() - fromW, bottom - smallH, fromW, from, fromStyle, true, Qt::AlignLeft);
    const std::optional<QString>& custom = d.request.options.customFooterText;
    if (filled(custom)) {
        TextStyle s = userStyle(10, QColor(0x61, 0x61, 0x61));
        // Keeps the Arabic-capable font but switches off the right-to-left rule, so the text stays
        // at the left, away from the stamp. footerHeight does the same.
        s.arabicRule = false;
        // The 8 points keep the custom text off the stamp. With a width of 500, a stamp of 60 and
        // closing words of 40, the right part takes 112 and 380 remain.
        const double w = width() - rightW - 8;
        const double h = doc.textHeight(*custom, s, w);
        // Its last line ends on the same bottom edge as the stamp, and further lines push its top
        // upwards.
        text(left(), bottom - h, w, *custom, s, true, Qt::AlignLeft);
    }
}

}  // namespace orvo::sales_order_parts
