/*
 * Draws a receipt in three forms on a DocumentPainter: the printed slip, its preview on screen and
 * the saved document. Each form is painted from top to bottom, so the order of the calls is the
 * order on the page: header, number, sold lines, totals, closing texts. The amounts of lines and
 * totals come from ReceiptFigures::of, worked out once for the lines and again for the totals from
 * the same unchanged receipt. The printed and saved forms share the header and the delivery
 * footer, while the printed form and the preview share the rows of TotalsRows. The caller passes
 * `now`, which decides whether a scheduled order is still ahead and what the closing time reads.
 */
#include "app/features/pos/services/receipt_layout.h"

#include "app/core/user_session.h"

#include "app/services/printing/document_painter.h"

namespace orvo {

namespace {

// The signed-in user serves the sale; the business's server-name setting
// only stands in when nobody is signed in.
QString servedBy(const Receipt& r)
{
    // A session whose username is empty counts as nobody signed in, so the line never ends after
    // "Served by" while serverName has a value.
    const auto session = UserSession::current();
    return session && !session->username().isEmpty() ? session->username() : r.serverName;
}

// Text sizes of the printed receipt: the set's size x 0.82 plus `extra`.
struct PrintedStyles {
    // A reference, so the styles must not outlive the config they were made from. The paint
    // methods keep both for the length of one call.
    const ReceiptSizeConfig& c;

    // `extra` is added after the scaling and so counts in full: a nominal 10 with an extra 2
    // becomes 10.2, not 9.84.
    TextStyle scaled(double nominal, double extra = 0, bool bold = false, bool arabic = false) const
    {
        TextStyle s;
        s.size = nominal * ReceiptLayout::kPrintTextScale + extra;
        s.weight = bold ? QFont::Bold : QFont::Normal;
        s.arabicFont = arabic;
        return s;
    }
    // Takes the size as it stands, for texts that keep one size whatever receipt size is chosen,
    // such as the payment rows and the closing lines.
    static TextStyle plain(double size, bool bold = false, QColor color = Qt::black)
    {
        TextStyle s;
        s.size = size;
        s.weight = bold ? QFont::Bold : QFont::Normal;
        s.color = color;
        return s;
    }
};

// An empty string counts as absent. Without this a blank field would still print its label, such
// as "Customer: ", and take up its gap.
bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// A receipt without a type is treated like a till sale and shows no payment. For the other types
// one set value is enough, even a zero: the block's divider is then drawn, while
// paintDeliveryFooter leaves out the zero row. paintSaved applies a rule of its own.
bool showsPayment(const Receipt& r)
{
    if (!r.orderType || *r.orderType == QLatin1String("posOrder") || *r.orderType == QLatin1String("quotation"))
        return false;
    return r.amountPaid || r.remainingBalance;
}

// "3 Products - 7 Items": the lines, and the units on them.
QString productsAndItems(const Receipt& r)
{
    // Lines are counted as they stand, so one product on two lines counts as two products.
    // Quantities of 2, 1 and 4 give "3 Products - 7 Items".
    int units = 0;
    for (const CartItem& item : r.items) units += item.quantity;
    return QStringLiteral("%1 Products - %2 Items").arg(r.items.size()).arg(units);
}

// The rows of the printed receipt and its preview between the lines and the
// total, which they write alike in their own styles.
struct TotalsRows {
    // The three references point at the caller's objects, so a TotalsRows is made and used within
    // one totals function.
    DocumentPainter& doc;
    const Receipt& r;
    const ReceiptFigures& f;
    double gap;

    // Each discount row is followed by the gap.
    void discounts(const TextStyle& label, const TextStyle& amount) const
    {
        const MoneySettings& m = r.money;
        if (f.itemDiscount > 0) {
            doc.labelRow(QStringLiteral("Item Discount"), label,
                         {{QLatin1Char('-') + ReceiptFormat::money(m, f.itemDiscount), amount}});
            doc.gap(gap);
        }
        // The label reads the percent directly, so a positive order discount needs
        // orderDiscountPercent to be set. It is the same percent that ReceiptFigures::of hands to
        // DocumentFigures.
        if (f.orderDiscount > 0) {
            doc.labelRow(QStringLiteral("Order Discount (") + ReceiptFormat::oneDecimal(*r.orderDiscountPercent) +
                             QStringLiteral("%)"),
                         label, {{QLatin1Char('-') + ReceiptFormat::money(m, f.orderDiscount), amount}});
            doc.gap(gap);
        }
    }
    // The two rows add up to the total either way: with tax included, f.subtotal already has the
    // tax taken out, which the longer label tells the reader. No gap follows the last row, so the
    // caller sets the distance to the total.
    void subtotalAndTax(const TextStyle& style) const
    {
        const MoneySettings& m = r.money;
        doc.labelRow(m.taxIncluded ? QStringLiteral("Subtotal (Tax Excluded)") : QStringLiteral("Subtotal"), style,
                     {{ReceiptFormat::money(m, f.subtotal), style}});
        doc.gap(gap);
        doc.labelRow(QStringLiteral("Tax (") + ReceiptFormat::oneDecimal(m.taxPercentage) + QStringLiteral("%)"), style,
                     {{ReceiptFormat::money(m, f.tax), style}});
        // Explains to a customer who checks the tax why it is a little off the rate times the
        // subtotal.
        if (f.taxByLine) doc.text(QStringLiteral("Tax rounded on each line"), style, Qt::AlignLeft);
    }
    // The total, the secondary currency's under it where the size shows one.
    void total(const ReceiptSizeConfig& c, const TextStyle& label, const TextStyle& amount,
               const TextStyle& secondary) const
    {
        const MoneySettings& m = r.money;
        std::vector<StackedText> right{{ReceiptFormat::money(m, f.totalShown), amount}};
        // Both must agree: the receipt size has to have room for the second amount, and an
        // exchange rate has to be set, as secondaryTotal otherwise stays 0.
        if (c.showSecondaryCurrency && f.showsSecondary) {
            right.push_back({ReceiptFormat::secondaryMoney(m, f.secondaryTotal), secondary});
        }
        // The suffix appears only with taxes shown. With tax included but hidden, the total keeps
        // its bare label and the receipt says nothing of tax here.
        doc.labelRow(m.taxIncluded && m.showTaxes ? r.totalLabel() + QStringLiteral(" (Tax Included)") : r.totalLabel(),
                     label, right);
    }
};

// Each optional row brings its own gap after it, so a missing value leaves no hole. A new row
// should do the same. paintSaved uses this header too, so a change here shows in both forms.
void printedHeader(DocumentPainter& doc, const Receipt& r, const PrintedStyles& st)
{
    const ReceiptSizeConfig& c = st.c;
    // The business's setting and the receipt size must both allow phone numbers; this one flag
    // governs both phone rows.
    const bool phones = r.showCustomerPhoneOnReceipt && c.showCustomerPhone;
    if (r.logoBytes) {
        doc.image(*r.logoBytes, c.logoHeight);
        doc.gap(c.itemGap);
    }
    doc.text(r.companyName, st.scaled(c.companyNameSize, 0, true, true), Qt::AlignHCenter);
    doc.divider();
    if (c.showServedBy) {
        doc.text(QStringLiteral("Served by ") + servedBy(r), st.scaled(c.bodyTextSize, 0, false, true), Qt::AlignHCenter);
        doc.gap(c.itemGap);
    }
    if (hasText(r.customerName)) {
        doc.text(QStringLiteral("Customer: ") + *r.customerName, st.scaled(c.bodyTextSize, 1, false, true),
                 Qt::AlignHCenter);
        doc.gap(c.itemGap);
    }
    if (hasText(r.address1)) {
        doc.text(QStringLiteral("Address 1: ") + *r.address1, st.scaled(c.bodyTextSize, 0, false, true), Qt::AlignLeft);
        doc.gap(c.itemGap);
    }
    if (hasText(r.address2)) {
        doc.text(QStringLiteral("Address 2: ") + *r.address2, st.scaled(c.bodyTextSize, 0, false, true), Qt::AlignLeft);
        doc.gap(c.itemGap);
    }
    if (phones && hasText(r.customerPhone)) {
        doc.text(QStringLiteral("Phone: ") + *r.customerPhone, st.scaled(c.bodyTextSize), Qt::AlignHCenter);
        doc.gap(c.itemGap);
    }
    if (phones && hasText(r.phoneNumber2)) {
        doc.text(QStringLiteral("Phone 2: ") + *r.phoneNumber2, st.scaled(c.bodyTextSize), Qt::AlignHCenter);
        doc.gap(c.itemGap);
    }
}

// Everything that identifies the sale, with the gaps set before the optional blocks here instead
// of after them. The original sale's number is printed only on a refund, even if another receipt
// carries one.
void printedNumberBlock(DocumentPainter& doc, const Receipt& r, const QString& number, const QDateTime& now,
                        const PrintedStyles& st)
{
    const ReceiptSizeConfig& c = st.c;
    if (r.isRefund()) doc.text(r.kindTitle(), st.scaled(c.bodyTextSize, 2, true), Qt::AlignHCenter);
    doc.text(number, st.scaled(c.receiptNumberSize, 0, true), Qt::AlignHCenter);
    if (r.isRefund() && hasText(r.originalNumber))
        doc.text(QStringLiteral("Original sale #") + *r.originalNumber, st.scaled(c.bodyTextSize), Qt::AlignHCenter);
    if (hasText(r.tableName)) {
        doc.gap(c.itemGap);
        doc.text(*r.tableName, st.scaled(c.bodyTextSize, 2, true, true), Qt::AlignHCenter);
    }
    if (hasText(r.barcode)) {
        doc.gap(c.itemGap);
        // A false result means no gap is added for the bars, but the code is still written as
        // text, so it can be typed in by hand.
        if (doc.code128(*r.barcode, c.barcodeWidth, c.barcodeHeight)) doc.gap(c.itemGap);
        doc.text(*r.barcode, st.scaled(c.smallTextSize), Qt::AlignHCenter);
    }
    if (r.timeOrderTaken) {
        doc.gap(c.itemGap);
        doc.text(QStringLiteral("Time Order Taken: ") + ReceiptFormat::dateTime(*r.timeOrderTaken),
                 st.scaled(c.bodyTextSize), Qt::AlignHCenter);
    }
    // Only a time still ahead is framed. Printing the same receipt again after that time leaves
    // the box out.
    if (r.scheduledTime && *r.scheduledTime > now) {
        doc.gap(c.sectionGap);
        doc.framed({{QStringLiteral("SCHEDULED ORDER"), PrintedStyles::plain(10, true)},
                    {ReceiptFormat::scheduledTime(*r.scheduledTime, now), st.scaled(c.bodyTextSize, 1, true), 2}},
                   FrameStyle{std::nullopt, Qt::black, 1.5, 8, 6, 2});
    }
}

// Prints one item over several rows: name and amount, then quantity, unit price and discount, then
// its options and notes. `figures` must be the entry for this very item, as amounts are taken from
// it and never worked out from the item.
void printedLine(DocumentPainter& doc, const Receipt& r, const CartItem& item, const ReceiptLineFigures& figures,
                 const PrintedStyles& st)
{
    const ReceiptSizeConfig& c = st.c;
    const MoneySettings& m = r.money;
    // True when the customer can see where the tax is, in the price or in a row of its own.
    // Otherwise the tax goes into the line: with 11% added and taxes hidden, a single unit of 10
    // prints as 11.10, so the lines agree with a total that holds the tax.
    const bool asIs = m.showTaxes || m.taxIncluded;
    const double rate = m.taxPercentage / 100;
    const double amount = asIs ? figures.amount : figures.amountWithTax;
    // The unit price is raised by the rate without rounding, while the amount beside it is the
    // rounded figure of the document. The amount is not recomputed from the unit price, which
    // could move it by a cent.
    const double unit = asIs ? figures.unitPrice : figures.unitPrice * (1 + rate);
    doc.labelRow(ReceiptLayout::lineName(item), st.scaled(c.lineTextSize, 0, true, true),
                 {{ReceiptFormat::money(m, amount), st.scaled(c.lineTextSize, 0, true)}});
    std::vector<InlinePart> parts;
    parts.push_back({QString::number(static_cast<double>(item.quantity), 'f', 2), st.scaled(c.bodyTextSize), 0,
                     QColor(0xE0, 0xE0, 0xE0), 4, c.sectionGap, c.itemGap});
    parts.push_back({QStringLiteral("x ") + ReceiptFormat::unitMoney(m, unit) + QStringLiteral(" / unit"),
                     st.scaled(c.bodyTextSize), c.sectionGap});
    // A missing discount counts as 0 and adds no part, so the row ends after the unit price.
    const double percent = item.discountPercent.value_or(0);
    if (percent > 0) {
        parts.push_back({QStringLiteral("(-") + ReceiptFormat::oneDecimal(percent) + QStringLiteral("%)"),
                         st.scaled(c.bodyTextSize, 0, true), 2 * c.itemGap});
    }
    doc.inlineRow(parts);
    if (!item.selectedAttributes.empty()) {
        doc.gap(c.itemGap);
        for (const SelectedAttributeOption& option : item.selectedAttributes) {
            QString text = QStringLiteral("• ") + option.name;
            // The surcharge is held in dollars and converted for any other main currency: 0.5 at a
            // rate of 90000 reads 45000. It is only shown here; the line's amount comes from
            // `figures` and is not raised by it.
            if (option.priceAdjustment != 0) {
                const double adjustment = m.mainCurrency == QLatin1String("USD")
                                              ? option.priceAdjustment
                                              : option.priceAdjustment * m.exchangeRate;
                text += QStringLiteral(" (+") + ReceiptFormat::money(m, adjustment) + QLatin1Char(')');
            }
            doc.inlineRow({{text, st.scaled(c.bodyTextSize, 0, false, true), c.sectionGap}}, true);
        }
    }
    if (hasText(item.notes)) {
        doc.gap(c.itemGap);
        doc.text(QStringLiteral(">> ") + *item.notes, st.scaled(c.bodyTextSize, 0, true, true));
    }
    doc.gap(c.sectionGap);
}

// Each block opens with its own divider, so a block that is switched off takes its divider with
// it. The total closes the section and is always printed.
void printedTotals(DocumentPainter& doc, const Receipt& r, const PrintedStyles& st)
{
    const ReceiptSizeConfig& c = st.c;
    const ReceiptFigures f = ReceiptFigures::of(r);
    const TotalsRows rows{doc, r, f, c.itemGap};
    if (r.showProductItemCountOnReceipt && c.showItemCount) {
        doc.divider();
        doc.gap(c.itemGap);
        doc.text(productsAndItems(r), st.scaled(c.smallTextSize, 0, true), Qt::AlignHCenter);
        doc.gap(c.itemGap);
    }
    // TotalsRows::discounts checks each discount itself. This outer check is for the divider,
    // which would otherwise stand above nothing when there is no discount.
    if (f.itemDiscount > 0 || f.orderDiscount > 0) {
        doc.divider();
        doc.gap(c.itemGap);
        const TextStyle bold = st.scaled(c.lineTextSize, 0, true);
        rows.discounts(bold, bold);
    }
    if (r.money.showTaxes) {
        doc.divider();
        doc.gap(c.itemGap);
        rows.subtotalAndTax(st.scaled(c.lineTextSize));
    }
    doc.gap(c.sectionGap);
    doc.divider();
    doc.gap(c.sectionGap);
    // The secondary total reuses the label's style, so only the main amount is set in the larger
    // total size.
    const TextStyle totalText = st.scaled(c.bodyTextSize, 0, true);
    rows.total(c, totalText, st.scaled(c.totalAmountSize, 0, true), totalText);
}

// Payment, delivery and note blocks shared by the printed and the saved
// receipt; `colon` adds ":" to the payment labels as the saved receipt writes them.
void paintDeliveryFooter(DocumentPainter& doc, const Receipt& r, bool payment, bool colon = false)
{
    // The caller decides about `payment`, since the printed and the saved receipt use different
    // rules for it. The delivery values and the note depend only on being filled in.
    const MoneySettings& m = r.money;
    const QString sep = colon ? QStringLiteral(":") : QString();
    if (payment) {
        doc.gap(2);
        doc.divider();
        doc.gap(2);
        // A zero or missing amount gets no row, so a fully paid order shows only what was paid.
        // The dividers above are drawn in any case once `payment` is true.
        if (r.amountPaid.value_or(0) > 0) {
            const TextStyle green = PrintedStyles::plain(12, true, QColor(0x4C, 0xAF, 0x50));
            doc.labelRow(r.paidLabel() + sep, green, {{ReceiptFormat::money(m, *r.amountPaid), green}});
            doc.gap(1);
        }
        if (r.remainingBalance.value_or(0) > 0) {
            const TextStyle orange = PrintedStyles::plain(12, true, QColor(0xFF, 0x98, 0x00));
            doc.labelRow(r.balanceLabel() + sep, orange,
                         {{ReceiptFormat::money(m, *r.remainingBalance), orange}});
        }
    }
    const TextStyle small = PrintedStyles::plain(11);
    if (hasText(r.timeToReceive)) {
        doc.gap(2);
        doc.divider();
        doc.gap(1);
        doc.text(QStringLiteral("Time to Receive: ") + *r.timeToReceive, small);
    }
    if (hasText(r.customizationDetails)) {
        doc.gap(1);
        doc.text(QStringLiteral("Customization: ") + *r.customizationDetails, small);
    }
    // True only when numberOfBags is set and positive, which is what allows it to be read directly
    // below.
    const bool bags = r.numberOfBags.value_or(0) > 0;
    if (hasText(r.attentions) || bags) {
        doc.gap(1);
        std::vector<StackedText> right;
        if (bags) right.push_back({QStringLiteral("Bags: %1").arg(*r.numberOfBags), PrintedStyles::plain(11, true)});
        // Attentions stand on the left and bags on the right of one row. With bags alone the left
        // text is empty and the count keeps its place.
        doc.labelRow(hasText(r.attentions) ? QStringLiteral("Attentions: ") + *r.attentions : QString(), small, right);
    }
    if (hasText(r.orderNote)) {
        doc.gap(2);
        doc.divider();
        doc.gap(1);
        // A copy, so that switching on the Arabic font for the note leaves the style of the rows
        // above as it is.
        TextStyle note = small;
        note.arabicFont = true;
        doc.text(QStringLiteral("Notes: ") + *r.orderNote, note, Qt::AlignLeft);
    }
}

}  // namespace

// A line sold as a package takes the item's display name, any other line the plain product name.
// All three forms call this, so a line reads the same on each.
QString ReceiptLayout::lineName(const CartItem& item)
{
    return item.packageProductId ? item.displayName() : item.product.name;
}

void ReceiptLayout::paintPrinted(DocumentPainter& doc, const Receipt& r, const QDateTime& now)
{
    // The size chosen on the receipt sets the measures for the whole slip; the payment, delivery
    // and closing texts keep their fixed sizes.
    const PrintedStyles st{ReceiptSizeConfig::of(r.size)};
    const ReceiptSizeConfig& c = st.c;
    doc.inset(c.paddingHorizontal);
    doc.gap(c.paddingTop);
    printedHeader(doc, r, st);
    printedNumberBlock(doc, r, r.receiptNumber.value_or(QString()), now, st);
    doc.gap(c.linesGap);
    const ReceiptFigures figures = ReceiptFigures::of(r);
    // ReceiptFigures::of pushes one entry per item in the same order, so one index serves both
    // lists. Filtering or sorting either of them would put amounts beside the wrong names.
    for (std::size_t i = 0; i < r.items.size(); ++i) printedLine(doc, r, r.items[i], figures.lines[i], st);
    printedTotals(doc, r, st);
    paintDeliveryFooter(doc, r, showsPayment(r));
    doc.gap(3);
    doc.text(QStringLiteral("by zibbo"), PrintedStyles::plain(10), Qt::AlignHCenter);
    doc.text(ReceiptFormat::footerTime(now), PrintedStyles::plain(10), Qt::AlignHCenter);
    doc.gap(c.paddingBottom);
}

namespace {

// Preview texts: sizes as they stand, the screen's own text layout.
TextStyle previewStyle(double size, int weight = QFont::Normal, QColor color = Qt::black, bool italic = false)
{
    TextStyle s;
    s.size = size;
    s.weight = weight;
    s.color = color;
    s.italic = italic;
    // Set for every preview text; the printed styles leave this at TextStyle's default.
    s.arabicRule = false;
    return s;
}

const QColor kPreviewGrey(0x75, 0x75, 0x75);
const QColor kPreviewDivider(0xBD, 0xBD, 0xBD);
const QColor kPreviewPurple(0x9C, 0x27, 0xB0);
const QColor kPreviewRed(0xD3, 0x2F, 0x2F);
const QColor kPreviewBlue(0x19, 0x76, 0xD2);

// Covers the header and the number block in one, and shows less than the printed slip: no
// addresses, second phone, barcode or time of the order. The refund title and the original sale's
// number follow the same conditions as in printedNumberBlock.
void previewHeader(DocumentPainter& doc, const Receipt& r, const ReceiptSizeConfig& c)
{
    // Without a logo the preview holds its place with an icon and "Your logo", whereas
    // printedHeader starts with the company name. A logo is drawn half as high again as on paper:
    // 40 becomes 60.
    if (r.logoBytes) {
        doc.image(*r.logoBytes, 1.5 * c.logoHeight);
    } else {
        // The camera icon: the glyph of the Material Icons font.
        TextStyle camera = previewStyle(c.companyNameSize, QFont::Normal, kPreviewPurple);
        // The code point below lies in Unicode's private use area, so it has this meaning only in
        // the icon font; in a text font it would not show the camera.
        camera.family = QStringLiteral("Material Icons");
        doc.inlineRow({{QString(QChar(0xE412)), camera},
                       {QStringLiteral("Your logo"), previewStyle(c.companyNameSize, QFont::Bold, kPreviewPurple),
                        c.sectionGap}},
                      false, true);
    }
    doc.gap(2 * c.sectionGap);
    doc.text(r.companyName, previewStyle(c.companyNameSize, QFont::Medium), Qt::AlignHCenter);
    doc.gap(c.sectionGap);
    doc.divider(1, 1, kPreviewDivider);
    doc.gap(c.sectionGap);
    if (c.showServedBy) {
        doc.text(QStringLiteral("Served by ") + servedBy(r), previewStyle(c.bodyTextSize + 2), Qt::AlignHCenter);
        doc.gap(c.sectionGap);
    }
    if (hasText(r.customerName)) {
        doc.text(QStringLiteral("Customer: ") + *r.customerName, previewStyle(c.bodyTextSize + 2), Qt::AlignHCenter);
        doc.gap(c.itemGap);
    }
    if (r.showCustomerPhoneOnReceipt && c.showCustomerPhone && hasText(r.customerPhone)) {
        doc.text(QStringLiteral("Phone: ") + *r.customerPhone, previewStyle(c.bodyTextSize), Qt::AlignHCenter);
        doc.gap(c.itemGap);
    }
    doc.gap(c.itemGap);
    if (r.isRefund()) doc.text(r.kindTitle(), previewStyle(c.bodyTextSize + 2, QFont::Bold), Qt::AlignHCenter);
    doc.text(r.receiptNumber.value_or(QString()), previewStyle(c.receiptNumberSize, QFont::Bold), Qt::AlignHCenter);
    if (r.isRefund() && hasText(r.originalNumber))
        doc.text(QStringLiteral("Original sale #") + *r.originalNumber, previewStyle(c.bodyTextSize, QFont::Normal),
                 Qt::AlignHCenter);
    if (hasText(r.tableName)) {
        doc.gap(c.itemGap);
        doc.text(*r.tableName, previewStyle(c.bodyTextSize + 2, QFont::Bold), Qt::AlignHCenter);
    }
}

// Follows printedLine row by row and differs in colours and text sizes, and in leaving no extra
// gap before the options.
void previewLine(DocumentPainter& doc, const Receipt& r, const CartItem& item, const ReceiptLineFigures& figures,
                 const ReceiptSizeConfig& c)
{
    const MoneySettings& m = r.money;
    // The same rule as in printedLine. The two have to change together, or the preview would
    // promise other amounts than the slip prints.
    const bool asIs = m.showTaxes || m.taxIncluded;
    const double rate = m.taxPercentage / 100;
    const double amount = asIs ? figures.amount : figures.amountWithTax;
    const double unit = asIs ? figures.unitPrice : figures.unitPrice * (1 + rate);
    const TextStyle bold = previewStyle(c.lineTextSize, QFont::Bold);
    doc.labelRow(ReceiptLayout::lineName(item), bold, {{ReceiptFormat::money(m, amount), bold}});
    std::vector<InlinePart> parts;
    parts.push_back({QString::number(static_cast<double>(item.quantity), 'f', 2), previewStyle(c.bodyTextSize), 0,
                     QColor(0xEE, 0xEE, 0xEE), 4, c.sectionGap, c.itemGap});
    parts.push_back({QStringLiteral("x ") + ReceiptFormat::unitMoney(m, unit) + QStringLiteral(" / unit"),
                     previewStyle(c.bodyTextSize, QFont::Normal, kPreviewGrey), c.sectionGap});
    if (item.discountPercent.value_or(0) > 0) {
        parts.push_back({QStringLiteral("(-") + ReceiptFormat::oneDecimal(*item.discountPercent) + QStringLiteral("%)"),
                         previewStyle(c.bodyTextSize, QFont::Normal, kPreviewRed), 2 * c.itemGap});
    }
    doc.inlineRow(parts);
    for (const SelectedAttributeOption& option : item.selectedAttributes) {
        QString text = QStringLiteral("• ") + option.name;
        if (option.priceAdjustment != 0) {
            const double adjustment =
                m.mainCurrency == QLatin1String("USD") ? option.priceAdjustment : option.priceAdjustment * m.exchangeRate;
            text += QStringLiteral(" (+") + ReceiptFormat::money(m, adjustment) + QLatin1Char(')');
        }
        doc.inlineRow({{text, previewStyle(c.bodyTextSize, QFont::Normal, kPreviewGrey), c.sectionGap}}, true);
    }
    if (hasText(item.notes)) {
        doc.gap(c.itemGap);
        doc.text(QStringLiteral(">> ") + *item.notes, previewStyle(c.bodyTextSize, QFont::Bold));
    }
    doc.gap(c.sectionGap);
}

void previewTotals(DocumentPainter& doc, const Receipt& r, const ReceiptSizeConfig& c)
{
    const ReceiptFigures f = ReceiptFigures::of(r);
    const TotalsRows rows{doc, r, f, c.itemGap};
    // The count stands between two dividers here, and both go when it is hidden.
    if (r.showProductItemCountOnReceipt && c.showItemCount) {
        doc.divider(1, 1, kPreviewDivider);
        doc.gap(c.itemGap);
        doc.text(productsAndItems(r), previewStyle(c.smallTextSize, QFont::Bold), Qt::AlignHCenter);
        doc.gap(c.itemGap);
        doc.divider(1, 1, kPreviewDivider);
        doc.gap(c.sectionGap);
    }
    const TextStyle semi = previewStyle(c.lineTextSize, QFont::DemiBold);
    // Called without a check on the discounts, since no divider of their own is drawn before them:
    // with no discount this adds nothing. Only the amounts are red, the labels keep the black
    // style.
    rows.discounts(semi, previewStyle(c.lineTextSize, QFont::DemiBold, kPreviewRed));
    if (r.money.showTaxes) rows.subtotalAndTax(semi);
    doc.gap(c.sectionGap);
    doc.divider(1, 1, kPreviewDivider);
    doc.gap(c.sectionGap);
    rows.total(c, previewStyle(c.bodyTextSize, QFont::Bold), previewStyle(c.totalAmountSize, QFont::Bold),
               previewStyle(c.bodyTextSize, QFont::Bold, kPreviewGrey));
}

}  // namespace

void ReceiptLayout::paintPreview(DocumentPainter& doc, const Receipt& r, const QDateTime& now)
{
    const ReceiptSizeConfig& c = ReceiptSizeConfig::of(r.size);
    // No side inset is set here, unlike in the printed and the saved form.
    doc.gap(c.paddingTop);
    previewHeader(doc, r, c);
    // The time of the order stands in when no scheduled time is set, so an order dated ahead is
    // framed too. The printed slip looks at scheduledTime alone.
    const std::optional<QDateTime> when = r.scheduledTime ? r.scheduledTime : r.timeOrderTaken;
    if (when && *when > now) {
        doc.gap(c.sectionGap);
        doc.framed({{QStringLiteral("SCHEDULED ORDER"), previewStyle(c.bodyTextSize, QFont::Bold, kPreviewBlue)},
                    {ReceiptFormat::scheduledTime(*when, now), previewStyle(c.bodyTextSize + 2, QFont::DemiBold, kPreviewBlue),
                     c.itemGap}},
                   FrameStyle{QColor(0xEE, 0xEE, 0xEE), QColor(0x90, 0xCA, 0xF9), 1, 8, c.linesGap, c.sectionGap});
    }
    doc.gap(c.linesGap);
    // Matched to the items by index, as in paintPrinted.
    const ReceiptFigures figures = ReceiptFigures::of(r);
    for (std::size_t i = 0; i < r.items.size(); ++i) previewLine(doc, r, r.items[i], figures.lines[i], c);
    previewTotals(doc, r, c);
    // The note is the only closing block the preview shows; payment, delivery time, customization,
    // attentions and bags appear on the printed and saved forms only.
    if (hasText(r.orderNote)) {
        doc.gap(c.sectionGap);
        doc.divider(1, 1, kPreviewDivider);
        doc.gap(c.sectionGap);
        doc.inlineRow({{QStringLiteral("Notes: "), previewStyle(c.bodyTextSize, QFont::Bold)},
                       {*r.orderNote, previewStyle(c.bodyTextSize, QFont::Normal, Qt::black, true)}},
                      true);
    }
    doc.gap(c.linesGap);
    doc.text(QStringLiteral("by zibbo"), previewStyle(c.smallTextSize, QFont::Normal, kPreviewGrey), Qt::AlignHCenter);
    doc.text(ReceiptFormat::footerTime(now), previewStyle(c.smallTextSize, QFont::Normal, kPreviewGrey), Qt::AlignHCenter);
    doc.gap(c.paddingBottom);
}

namespace {

void savedLine(DocumentPainter& doc, const Receipt& r, const CartItem& item, const ReceiptLineFigures& figures)
{
    const MoneySettings& m = r.money;
    // The price before the discount, with the discount named beside it: 3 units at 10 and 15% off
    // read "10 x 3" in the main currency, "15.0% OFF" and an amount of 25.50. The printed slip
    // shows the reduced unit price instead.
    const double u = figures.price;
    const double percent = item.discountPercent.value_or(0);
    // The amount before any tax is added, whatever the tax settings. Added tax is not worked into
    // the line here, and savedTotals gives it a row when taxes are shown.
    const double amount = figures.amount;
    doc.gap(1);
    TextStyle name = PrintedStyles::plain(12, true);
    name.arabicFont = true;
    doc.labelRow(ReceiptLayout::lineName(item), name, {{ReceiptFormat::money(m, amount), PrintedStyles::plain(12, true)}});
    std::vector<StackedText> off;
    if (percent > 0) off.push_back({ReceiptFormat::oneDecimal(percent) + QStringLiteral("% OFF"), PrintedStyles::plain(10, true)});
    // The quantity is written as a whole number, "3" where the slip prints "3.00". Without a
    // discount `off` is empty and the row has nothing on its right.
    doc.labelRow(ReceiptFormat::unitMoney(m, u) + QStringLiteral(" x ") + QString::number(item.quantity),
                 PrintedStyles::plain(10), off);
    if (!item.selectedAttributes.empty()) {
        doc.gap(2);
        for (const SelectedAttributeOption& option : item.selectedAttributes) {
            QString text = QStringLiteral("• ") + option.name;
            if (option.priceAdjustment != 0) {
                const double adjustment = m.mainCurrency == QLatin1String("USD") ? option.priceAdjustment
                                                                                 : option.priceAdjustment * m.exchangeRate;
                text += QStringLiteral(" (+") + ReceiptFormat::money(m, adjustment) + QLatin1Char(')');
            }
            TextStyle optionStyle = PrintedStyles::plain(10);
            optionStyle.arabicFont = true;
            doc.inlineRow({{text, optionStyle, 8}}, true);
        }
    }
    if (hasText(item.notes)) {
        doc.gap(3);
        TextStyle note = PrintedStyles::plain(11, true);
        note.arabicFont = true;
        doc.text(QStringLiteral(">> ") + *item.notes, note);
    }
    doc.gap(1);
}

// Writes the sums in the order in which they are reckoned, from the lines before any discount down
// to the total. The count of products and items is always shown, as the receipt's setting for it
// is not consulted here.
void savedTotals(DocumentPainter& doc, const Receipt& r)
{
    const MoneySettings& m = r.money;
    const ReceiptFigures f = ReceiptFigures::of(r);
    doc.gap(2);
    doc.divider();
    doc.gap(1);
    doc.text(productsAndItems(r), PrintedStyles::plain(10, true), Qt::AlignHCenter);
    doc.gap(1);
    doc.divider();
    doc.gap(2);
    const TextStyle regular = PrintedStyles::plain(11);
    const TextStyle bold = PrintedStyles::plain(11, true);
    // Starts from the gross sum, so the discount rows below can be subtracted from it: 100 less 5
    // on items and 9.50 on the order leaves 85.50. The subtotal on the printed slip already has
    // the discounts taken off.
    doc.labelRow(QStringLiteral("Subtotal:"), regular, {{ReceiptFormat::money(m, f.grossSubtotal), regular}});
    if (f.itemDiscount > 0) {
        doc.gap(1);
        doc.labelRow(QStringLiteral("Item Discount:"), bold, {{QLatin1Char('-') + ReceiptFormat::money(m, f.itemDiscount), bold}});
    }
    if (f.orderDiscount > 0) {
        doc.gap(1);
        doc.labelRow(QStringLiteral("Order Discount:"), bold, {{QLatin1Char('-') + ReceiptFormat::money(m, f.orderDiscount), bold}});
    }
    // With taxes shown the customer can add the receipt up: the tax added (or
    // the tax the prices hold) has its own row.
    if (m.showTaxes && f.tax != 0) {
        doc.gap(1);
        const QString rate = ReceiptFormat::oneDecimal(m.taxPercentage) + QStringLiteral("%");
        // The wording tells how to read the row. "Tax included" is a part of the total and not to
        // be added again, while a plain "Tax" is added on top: 85.50 at 10% takes 8.55 and ends at
        // 94.05.
        doc.labelRow(m.taxIncluded ? QStringLiteral("Tax included (") + rate + QStringLiteral("):")
                                   : QStringLiteral("Tax (") + rate + QStringLiteral("):"),
                     regular, {{ReceiptFormat::money(m, f.tax), regular}});
    }
    doc.gap(1);
    const TextStyle total = PrintedStyles::plain(14, true);
    doc.labelRow(r.totalLabel() + QLatin1Char(':'), total, {{ReceiptFormat::money(m, f.totalShown), total}});
}

}  // namespace

void ReceiptLayout::paintSaved(DocumentPainter& doc, const Receipt& r, const QDateTime& now)
{
    // The saved form is always laid out at medium size, so a stored document looks the same
    // whatever receipt size is chosen for printing.
    const PrintedStyles st{ReceiptSizeConfig::of(ReceiptSize::medium)};
    const ReceiptSizeConfig& c = st.c;
    doc.inset(c.paddingHorizontal);
    doc.gap(c.paddingTop);
    Receipt header = r;
    header.size = ReceiptSize::medium;
    printedHeader(doc, header, st);
    // The number block is written out here and not through printedNumberBlock: it has no table
    // name and no frame for a scheduled order, and its order time is always given.
    if (r.isRefund()) doc.text(r.kindTitle(), st.scaled(c.bodyTextSize, 2, true), Qt::AlignHCenter);
    doc.text(r.receiptNumber.value_or(QString()), st.scaled(c.receiptNumberSize, 0, true), Qt::AlignHCenter);
    if (r.isRefund() && hasText(r.originalNumber))
        doc.text(QStringLiteral("Original sale #") + *r.originalNumber, st.scaled(c.bodyTextSize), Qt::AlignHCenter);
    if (hasText(r.barcode)) {
        doc.gap(c.itemGap);
        if (doc.code128(*r.barcode, c.barcodeWidth, c.barcodeHeight)) doc.gap(c.itemGap);
        doc.text(*r.barcode, st.scaled(c.smallTextSize), Qt::AlignHCenter);
    }
    doc.gap(c.itemGap);
    // A receipt without an order time shows `now`, so this row never drops out; the printed slip
    // leaves it out in that case.
    doc.text(QStringLiteral("Time Order Taken: ") + ReceiptFormat::dateTime(r.timeOrderTaken.value_or(now)),
             st.scaled(c.bodyTextSize), Qt::AlignHCenter);
    doc.gap(2);
    doc.divider();
    doc.gap(2);
    // Again one entry per item, matched by index.
    const ReceiptFigures figures = ReceiptFigures::of(r);
    for (std::size_t i = 0; i < r.items.size(); ++i) savedLine(doc, r, r.items[i], figures.lines[i]);
    savedTotals(doc, r);
    // Wider than showsPayment: a receipt without a type counts as having a payment block, and the
    // amounts are not looked at. With neither amount positive the block consists of its divider
    // and gaps.
    const bool payment = !r.orderType || (*r.orderType != QLatin1String("posOrder") && *r.orderType != QLatin1String("quotation"));
    // The last argument turns on the colon, so the payment labels match the "Subtotal:" style of
    // the rows above.
    paintDeliveryFooter(doc, r, payment, true);
    doc.gap(3);
    doc.divider();
    doc.gap(2);
    TextStyle thanks = PrintedStyles::plain(12);
    thanks.arabicFont = true;
    doc.text(QStringLiteral("Thank you for your visit!"), thanks, Qt::AlignHCenter);
    doc.gap(1);
    // Closes with the time of `now` to the minute, in year-first order, unlike the month-first
    // time with seconds on the printed slip.
    doc.text(ReceiptFormat::isoDate(now) + QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm")),
             PrintedStyles::plain(10, false, QColor(0x42, 0x42, 0x42)), Qt::AlignHCenter);
    doc.gap(c.paddingBottom);
}

}  // namespace orvo
