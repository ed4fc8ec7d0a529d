/*
 * Lays a delivery label out as blocks stacked from the top, with payment and barcode held at the
 * bottom, and renders it to PDF. render() sets the page and hands its painter to paint(), which
 * derives the sizes from how much the request holds and asks contentScale() how far the result
 * must shrink to fit. LabelBlocks does both the measuring and the drawing: with `draw` false a
 * block just answers its height. Both passes must therefore use the same widths and paddings, or
 * the measured label and the drawn one drift apart.
 */
#include "app/services/printing/delivery_label.h"

#include "app/services/money/currency_service.h"
#include "app/services/printing/barcode_vectors.h"
#include "app/services/printing/document_painter.h"
#include "app/services/printing/pdf_document.h"
#include "app/services/printing/sales_order_document.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Absent and empty are the same here, but text of spaces alone counts as filled; notes and the
// delivery type are collapsed first and tested again.
bool lblFilled(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// `user` switches on the Arabic font and rule together. It is set for company and customer names,
// addresses and notes, and left off for captions, amounts and codes.
TextStyle lblStyle(double size, const QColor& color = Qt::black, bool bold = false, bool user = false)
{
    TextStyle s;
    s.size = size;
    s.color = color;
    s.weight = bold ? QFont::Bold : QFont::Normal;
    s.arabicFont = user;
    s.arabicRule = user;
    return s;
}

// Runs of white space become one space and the ends are trimmed: "Gate 2,\n  left " becomes "Gate
// 2, left".
QString lblOneLine(const QString& text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString out = text;
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out.replace(spaces, QStringLiteral(" ")).trimmed();
}

// Does nothing without a painter. The fill covers what is beneath it, so callers draw the box
// before its text.
void lblBox(QPainter* p, const QRectF& box, double radius, const std::optional<QColor>& fill,
            const std::optional<QColor>& border = std::nullopt, double borderWidth = 0.5)
{
    if (!p) return;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    if (fill) p->fillPath(path, *fill);
    if (border) {
        // Pen and brush are restored so that the border does not change what is drawn next.
        p->save();
        p->setPen(QPen(*border, borderWidth));
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
        p->restore();
    }
}

// The label's blocks; each answers its height and paints when asked.
struct LabelBlocks {
    // The painter and the request are held by reference and must outlive the struct, which is why
    // it is built as a temporary just for the call to all().
    DocumentPainter& doc;
    const DeliveryLabelRequest& r;
    LabelSizeConfig c;  // the derived set

    [[nodiscard]] double left() const { return doc.area().left(); }
    [[nodiscard]] double width() const { return doc.area().width(); }
    [[nodiscard]] QString money(double amount) const
    {
        return CurrencyService::formatCurrency(r.invoice.historicalMainCurrency, amount);
    }
    // Measures at the same width it draws at and answers the height either way, so callers can
    // stack lines by adding the result to y.
    double put(double x, double y, double w, const QString& t, const TextStyle& s, bool draw,
               std::optional<Qt::Alignment> align = {}) const
    {
        const double h = doc.textHeight(t, s, w);
        if (draw) doc.drawText(QRectF(x, y, w, h), t, s, align);
        return h;
    }
    // The extra unit is slack, so that text set in a box of exactly this width does not wrap over
    // a rounding difference.
    double oneLineWidth(const QString& t, const TextStyle& s) const { return doc.textWidth(t, s) + 1; }

    double header(double y, bool draw) const;
    double customer(double y, bool draw) const;
    double address(double y, bool draw) const;
    double deliveryInfo(double y, bool draw) const;
    double attentions(double y, bool draw) const;
    double notes(double y, bool draw) const;
    double payment(double y, bool draw) const;
    double barcode(double y, bool draw) const;
    // Every block from the top; the bottom blocks pushed to `bottom` when drawing.
    double all(double top, double bottom, bool draw) const;
};

// Three columns: logo, company name, then number over date. The name gets the width the others
// leave and may wrap; the tallest column sets the height and the others are centred against it.
double LabelBlocks::header(double y, bool draw) const
{
    const QString number = QStringLiteral("#") + r.invoice.number();
    const QString date = SalesOrderLayout::formatDate(r.invoice.date);
    const TextStyle numberStyle = lblStyle(c.titleFontSize * 1.3, Qt::black, true);
    const TextStyle dateStyle = lblStyle(c.smallFontSize, QColor(0x75, 0x75, 0x75));
    const double pairW = std::max(oneLineWidth(number, numberStyle), oneLineWidth(date, dateStyle));
    // A width of 1e6 stands for "no wrapping", so this is the height of single lines.
    const double pairH = doc.textHeight(number, numberStyle, 1e6) + doc.textHeight(date, dateStyle, 1e6);
    QImage logo;
    // Bytes that do not decode leave the image null, and the header is then laid out as if there
    // were no logo.
    if (r.logoBytes && !r.logoBytes->isEmpty()) logo.loadFromData(*r.logoBytes);
    const double logoW = logo.isNull() ? 0 : c.logoHeight + 2;
    // 4 is the padding of both sides and 2 the gap before the number. With a width of 200, a logo
    // column of 28 and a pair 60 wide, the name gets 200 - 4 - 28 - 60 - 2 = 106. The floor of 10
    // keeps the width positive on a narrow label.
    const double nameW = std::max(10.0, width() - 4 - logoW - pairW - 2);
    const TextStyle nameStyle = lblStyle(c.headerFontSize, Qt::black, true, true);
    const double nameH = doc.textHeight(r.companyName, nameStyle, nameW);
    const double inner = std::max({pairH, nameH, logo.isNull() ? 0.0 : c.logoHeight});
    const double h = inner + 2;
    if (draw) {
        lblBox(doc.painter(), QRectF(left(), y, width(), h), 2, QColor(0xF5, 0xF5, 0xF5));
        double x = left() + 2;
        if (!logo.isNull() && doc.painter()) {
            // Fitted into a square of logoHeight: an image of 200 x 100 in a square of 26 becomes
            // 26 x 13, centred in its column.
            const QSizeF fitted = QSizeF(logo.size()).scaled(QSizeF(c.logoHeight, c.logoHeight), Qt::KeepAspectRatio);
            doc.painter()->drawImage(QRectF(x + (c.logoHeight - fitted.width()) / 2, y + 1 + (inner - fitted.height()) / 2,
                                            fitted.width(), fitted.height()),
                                     logo);
        }
        x += logoW;
        put(x, y + 1 + (inner - nameH) / 2, nameW, r.companyName, nameStyle, true);
        const double px = left() + width() - 2 - pairW;
        double py = y + 1 + (inner - pairH) / 2;
        py += put(px, py, pairW, number, numberStyle, true, Qt::AlignRight);
        put(px, py, pairW, date, dateStyle, true, Qt::AlignRight);
    }
    return h;
}

// Name at the left, phones in the middle, payment chip at the right. The chip is measured first
// because the name and the phones share what it leaves.
double LabelBlocks::customer(double y, bool draw) const
{
    const PaymentStatus status = r.invoice.paymentStatus;
    // Any status other than paid or partially paid prints as UNPAID.
    const QString chip = status == PaymentStatus::paid            ? QStringLiteral("PAID")
                         : status == PaymentStatus::partiallyPaid ? QStringLiteral("PARTIAL")
                                                                  : QStringLiteral("UNPAID");
    const PaymentChipColors colors = PaymentChipColors::of(status);
    const QColor ink = colors.ink;
    const QColor fill = colors.fill;
    const TextStyle chipStyle = lblStyle(c.smallFontSize, ink, true);
    const double chipW = oneLineWidth(chip, chipStyle) + 6;
    const double chipH = doc.textHeight(chip, chipStyle, 1e6) + 2;
    QStringList phones;
    if (lblFilled(r.phoneNumber)) phones << *r.phoneNumber;
    if (lblFilled(r.phoneNumber2)) phones << *r.phoneNumber2;
    const double free = std::max(10.0, width() - chipW - 2);
    // With a phone the free width is halved: 200 wide with a chip of 48 leaves 150, so 75 for the
    // name and 75 for the phones. Without one the name takes it all.
    const double nameW = phones.isEmpty() ? free : free / 2;
    const TextStyle nameStyle = lblStyle(c.titleFontSize * 1.1, Qt::black, true, true);
    const TextStyle phoneStyle = lblStyle(c.bodyFontSize, Qt::black, true);
    const QString phoneText = phones.join(QStringLiteral(" / "));
    const double nameH = doc.textHeight(r.invoice.customer.name, nameStyle, nameW);
    const double phoneH = phones.isEmpty() ? 0 : doc.textHeight(phoneText, phoneStyle, free - nameW);
    const double inner = std::max({nameH, phoneH, chipH});
    const double h = inner + 2;
    if (draw) {
        const double top = y + 1;
        put(left(), top + (inner - nameH) / 2, nameW, r.invoice.customer.name, nameStyle, true);
        if (!phones.isEmpty()) put(left() + nameW, top + (inner - phoneH) / 2, free - nameW, phoneText, phoneStyle, true, Qt::AlignHCenter);
        const QRectF chipBox(left() + width() - chipW, top + (inner - chipH) / 2, chipW, chipH);
        lblBox(doc.painter(), chipBox, 2, fill);
        put(chipBox.left(), chipBox.top() + 1, chipW, chip, chipStyle, true, Qt::AlignHCenter);
        // The rule lies inside the block's last half unit, so it adds nothing to the height.
        if (doc.painter()) doc.painter()->fillRect(QRectF(left(), y + h - 0.5, width(), 0.5), QColor(0xE0, 0xE0, 0xE0));
    }
    return h;
}

// Answers 0 without an address, but all() still adds the section spacing after it.
double LabelBlocks::address(double y, bool draw) const
{
    if (!lblFilled(r.address1) && !lblFilled(r.address2)) return 0;
    const double w = width() - 6;
    // One lambda measures and paints, so the box drawn from the first run fits the text of the
    // second. It has to run twice because the box goes under the text and needs its height
    // beforehand.
    auto body = [&](double top, bool paint) {
        double at = top;
        at += put(left() + 3, at, w, QStringLiteral("ADDRESS"), lblStyle(c.smallFontSize, QColor(0x15, 0x65, 0xC0), true),
                  paint, Qt::AlignLeft);
        at += 1;
        if (lblFilled(r.address1)) at += put(left() + 3, at, w, *r.address1, lblStyle(c.bodyFontSize, Qt::black, true, true), paint);
        if (lblFilled(r.address2)) at += put(left() + 3, at, w, *r.address2, lblStyle(c.bodyFontSize, Qt::black, false, true), paint);
        return at - top;
    };
    // 2 above the text and 2 below, matching the y + 2 that painting starts from.
    const double h = body(0, false) + 4;
    if (draw) {
        lblBox(doc.painter(), QRectF(left(), y, width(), h), 2, QColor(0xE3, 0xF2, 0xFD), QColor(0x90, 0xCA, 0xF9));
        body(y + 2, true);
    }
    return h;
}

// Up to two rows: the delivery type, then the time and the bag count side by side. A row without
// content takes no height.
double LabelBlocks::deliveryInfo(double y, bool draw) const
{
    const QString type = lblFilled(r.customizationDetails) ? lblOneLine(*r.customizationDetails) : QString();
    const bool time = lblFilled(r.timeToReceive);
    const bool bags = r.numberOfBags && *r.numberOfBags >= 1;
    if (type.isEmpty() && !time && !bags) return 0;
    const TextStyle body = lblStyle(c.bodyFontSize, Qt::black, true);
    const TextStyle small = lblStyle(c.smallFontSize, QColor(0x75, 0x75, 0x75));
    const QString bagLabel = bags ? DeliveryLabelLayout::bagText(*r.numberOfBags) : QString();
    // The bag text counts 2 more than its own height for the box around it.
    const double itemsH = (time || bags) ? std::max(time ? doc.textHeight(*r.timeToReceive, body, 1e6) : 0.0,
                                                    bags ? doc.textHeight(bagLabel, body, 1e6) + 2 : 0.0)
                                         : 0;
    const QString typeLabel = QStringLiteral("Type: ");
    const double typeLabelW = oneLineWidth(typeLabel, small);
    const double typeH = type.isEmpty() ? 0 : doc.textHeight(type, body, width() - typeLabelW);
    // Two rows get tighter padding than one. Type 10 and items 12 give 10 + 1 + 12 + 2 = 25; a
    // type of 10 alone gives 10 + 4 = 14.
    const double pad = (!type.isEmpty() && itemsH > 0) ? 1 : 2;
    const double inner = typeH + (typeH > 0 && itemsH > 0 ? 1 : 0) + itemsH;
    const double h = inner + 2 * pad;
    if (!draw) return h;
    double at = y + pad;
    if (!type.isEmpty()) {
        put(left(), at, typeLabelW, typeLabel, small, true, Qt::AlignLeft);
        put(left() + typeLabelW, at, width() - typeLabelW, type, body, true, Qt::AlignLeft);
        at += typeH + (itemsH > 0 ? 1 : 0);
    }
    if (itemsH > 0) {
        const double timeW = time ? oneLineWidth(*r.timeToReceive, body) : 0;
        const double bagW = bags ? oneLineWidth(bagLabel, body) + 6 : 0;
        double timeX = left();
        double bagX = left() + width() - bagW;
        // Under a type row the time stays at the left end and the bags at the right; alone, the
        // two are spread. With a width of 200, time 40 and bags 30, space is 130 / 3 = 43.3, so
        // the time starts at 43.3 and the bags at 126.7.
        if (type.isEmpty() && time && bags) {  // spread evenly
            const double space = std::max(8.0, (width() - timeW - bagW) / 3);
            timeX = left() + space;
            bagX = timeX + timeW + space;
        } else if (!time && bags && type.isEmpty()) {
            bagX = left() + (width() - bagW) / 2;
        } else if (time && !bags && type.isEmpty()) {
            timeX = left() + (width() - timeW) / 2;
        }
        if (time) put(timeX, at, timeW, *r.timeToReceive, body, true, Qt::AlignLeft);
        if (bags) {
            const double bh = doc.textHeight(bagLabel, body, 1e6) + 2;
            lblBox(doc.painter(), QRectF(bagX, at, bagW, bh), 2, QColor(0xEE, 0xEE, 0xEE));
            put(bagX, at + 1, bagW, bagLabel, body, true, Qt::AlignHCenter);
        }
    }
    if (doc.painter()) doc.painter()->fillRect(QRectF(left(), y + h - 0.5, width(), 0.5), QColor(0xE0, 0xE0, 0xE0));
    return h;
}

// Chips flow from left to right and break into lines. The position is tracked while measuring too,
// since the number of lines decides the height.
double LabelBlocks::attentions(double y, bool draw) const
{
    if (!lblFilled(r.attentions)) return 0;
    const TextStyle s = lblStyle(c.smallFontSize, QColor(0xFF, 0x6F, 0x00), true);
    double x = left();
    double lineTop = y;
    double lineH = 0;
    for (const QString& piece : DeliveryLabelLayout::attentionChips(*r.attentions)) {
        // A chip is never wider than the row; longer text wraps inside it and makes the chip
        // taller.
        const double w = std::min(width(), oneLineWidth(piece, s) + 4);
        const double h = doc.textHeight(piece, s, w - 4) + 2;
        // Breaks only after at least one chip, so a chip as wide as the row does not leave an
        // empty line above it. On a row of 100, a chip of 60 is followed at 62; one of 50 would
        // end at 112 and moves down.
        if (x > left() && x + w > left() + width()) {
            x = left();
            lineTop += lineH + 1;
            lineH = 0;
        }
        if (draw) {
            lblBox(doc.painter(), QRectF(x, lineTop, w, h), 2, QColor(0xFF, 0xEC, 0xB3), QColor(0xFF, 0xCA, 0x28));
            put(x + 2, lineTop + 1, w - 4, piece, s, true, Qt::AlignHCenter);
        }
        x += w + 2;
        lineH = std::max(lineH, h);
    }
    // The last line has not been added to lineTop yet, so its height is added here.
    return lineTop + lineH - y;
}

double LabelBlocks::notes(double y, bool draw) const
{
    if (!lblFilled(r.notes)) return 0;
    const QString text = DeliveryLabelLayout::compactNotes(*r.notes);
    // Notes of white space alone pass the first test and are empty once collapsed.
    if (text.isEmpty()) return 0;
    const TextStyle label = lblStyle(c.smallFontSize, QColor(0x75, 0x75, 0x75), true);
    const TextStyle body = lblStyle(c.bodyFontSize, Qt::black, false, true);
    const QString prefix = QStringLiteral("Notes: ");
    const double labelW = oneLineWidth(prefix, label);
    // The body wraps in its own column beside the caption; 6 is the padding of 3 at each side.
    const double bodyW = std::max(10.0, width() - 6 - labelW);
    const double inner = std::max(doc.textHeight(prefix, label, 1e6), doc.textHeight(text, body, bodyW));
    const double h = inner + 2;
    if (draw) {
        lblBox(doc.painter(), QRectF(left(), y, width(), h), 2, QColor(0xF5, 0xF5, 0xF5));
        put(left() + 3, y + 1, labelW, prefix, label, true, Qt::AlignLeft);
        put(left() + 3 + labelW, y + 1, bodyW, text, body, true);
    }
    return h;
}

double LabelBlocks::payment(double y, bool draw) const
{
    const Invoice& inv = r.invoice;
    // As printed: a crumb left by rounding is neither paid nor due.
    const QString& code = inv.historicalMainCurrency;
    // With a total of 100.00 and 99.999 paid in a currency of two decimals, the 0.001 left rounds
    // to 0 and no Due pair is shown. An overpaid invoice gives a negative due and shows none
    // either.
    const double due = CurrencyService::roundForCurrency(code, inv.total - inv.amountPaid);
    const double paid = CurrencyService::roundForCurrency(code, inv.amountPaid);
    struct Pair {
        QString label, amount;
        TextStyle labelStyle, amountStyle;
        Qt::Alignment align;
    };
    std::vector<Pair> pairs;
    pairs.push_back({QStringLiteral("Total"), money(inv.total), lblStyle(c.smallFontSize, QColor(0x75, 0x75, 0x75)),
                     lblStyle(c.titleFontSize * 1.2, Qt::black, true), Qt::AlignLeft});
    if (paid > 0) {
        pairs.push_back({QStringLiteral("Paid"), money(inv.amountPaid), lblStyle(c.smallFontSize, QColor(0x38, 0x8E, 0x3C)),
                         lblStyle(c.bodyFontSize, QColor(0x2E, 0x7D, 0x32), true), Qt::AlignHCenter});
    }
    if (due > 0) {
        pairs.push_back({QStringLiteral("Due"), money(due), lblStyle(c.smallFontSize, QColor(0xD3, 0x2F, 0x2F)),
                         lblStyle(c.bodyFontSize, QColor(0xC6, 0x28, 0x28), true), Qt::AlignRight});
    }
    std::vector<double> widths;
    double used = 0;
    for (const Pair& p : pairs) {
        widths.push_back(std::max(oneLineWidth(p.label, p.labelStyle), oneLineWidth(p.amount, p.amountStyle)));
        used += widths.back();
    }
    // Too wide for one line each: every pair gets its share of the row and wraps.
    const double room = width() - 4 - 4 * double(pairs.size() - 1);
    // With a width of 200 and three pairs, room is 200 - 4 - 8 = 188. Widths of 100, 80 and 55 add
    // up to 235, so each is multiplied by 0.8: 80, 64 and 44. `used` must follow, as the spacing
    // below is worked out from it.
    if (used > room) {
        for (double& w : widths) w *= room / used;
        used = room;
    }
    double inner = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        // Measured at the final widths, because a narrowed pair may wrap onto more lines.
        inner = std::max(inner, doc.textHeight(p.label, p.labelStyle, widths[i]) + doc.textHeight(p.amount, p.amountStyle, widths[i]));
    }
    const double h = inner + 4;
    if (draw) {
        if (doc.painter()) doc.painter()->fillRect(QRectF(left(), y, width(), 0.5), QColor(0xBD, 0xBD, 0xBD));
        // Spread: the first at the left end, the last at the right end.
        const double space = pairs.size() > 1 ? std::max(0.0, (width() - 4 - used) / double(pairs.size() - 1)) : 0;
        double x = left() + 2;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair& p = pairs[i];
            const double lh = put(x, y + 2, widths[i], p.label, p.labelStyle, true, p.align);
            put(x, y + 2 + lh, widths[i], p.amount, p.amountStyle, true, p.align);
            x += widths[i] + space;
        }
    }
    return h;
}

double LabelBlocks::barcode(double y, bool draw) const
{
    if (!lblFilled(r.barcode)) return 0;
    const double w = c.barcodeWidth;
    // The text follows the code's width: 120 wide gives size 8.
    const TextStyle s = lblStyle(w / 15);
    const double textH = doc.textHeight(*r.barcode, s, 1e6);
    // A code without bars shows as its text alone.
    const std::vector<QRectF> bars = BarcodeVectors::code128OrNone(*r.barcode, w, c.barcodeHeight);
    const double barsH = bars.empty() ? 0 : c.barcodeHeight + 2;
    if (draw && doc.painter()) {
        const double x = left() + (width() - w) / 2;
        // The bars start at the origin, so they are moved to the centred position.
        for (const QRectF& bar : bars) doc.painter()->fillRect(bar.translated(x, y), Qt::black);
        put(left(), y + barsH, width(), *r.barcode, s, true, Qt::AlignHCenter);
    }
    return barsH + textH;
}

// Measuring stacks the blocks without a gap before payment, which gives the least height the label
// needs; `bottom` matters only when drawing.
double LabelBlocks::all(double top, double bottom, bool draw) const
{
    const double s = c.sectionSpacing;
    double y = top;
    y += header(y, draw) + s;
    y += customer(y, draw) + s / 2;
    y += address(y, draw) + s;
    y += deliveryInfo(y, draw) + s / 2;
    // Unlike address and delivery info, these two add their spacing only when the request has the
    // text.
    if (lblFilled(r.attentions)) y += attentions(y, draw) + s / 2;
    if (lblFilled(r.notes)) y += notes(y, draw) + s;
    const double bottomH = payment(0, false) + s / 2 + barcode(0, false);
    // With bottom at 230 and 60 needed, payment starts at 170 if the blocks above end at 120. If
    // they end at 190 it starts at 190, so it never covers them.
    double at = draw ? std::max(y, bottom - bottomH) : y;
    at += payment(at, draw) + s / 2;
    at += barcode(at, draw);
    return at - top;
}

}  // namespace

// Rows are filled by position, so their order of values must follow the fields of LabelSizeConfig.
// The first row is also what sizeRow() falls back to.
const std::vector<std::pair<QString, LabelSizeConfig>>& DeliveryLabelLayout::labelSizeConfigs()
{
    static const std::vector<std::pair<QString, LabelSizeConfig>> table = {
        {QStringLiteral("70x80"), {70, 80, 2, 10, 9, 8, 7, 130, 26, 14, 2, 1}},
        {QStringLiteral("100x150"), {100, 150, 6, 14, 12, 10, 8, 120, 35, 35, 6, 3}},
        {QStringLiteral("A4"), {210, 297, 20, 18, 14, 11, 9, 150, 40, 50, 10, 4}},
        {QStringLiteral("52x26"), {52, 26, 2, 6, 5, 4.5, 4, 60, 12, 12, 2, 1}},
        {QStringLiteral("58x40"), {58, 40, 3, 8, 6, 5, 4, 70, 16, 16, 2.5, 1}},
    };
    return table;
}

// Answers a copy, which callers can scale without touching the shared table. An unknown key gets
// the 70x80 row.
LabelSizeConfig DeliveryLabelLayout::sizeRow(const QString& key)
{
    for (const auto& [name, row] : labelSizeConfigs()) {
        if (name == key) return row;
    }
    return labelSizeConfigs().front().second;
}

// Rates how full the label is, by text length plus fixed amounts for bags, barcode and logo. Notes
// count at full length, although at most 80 characters of them are printed.
int DeliveryLabelLayout::contentScore(const DeliveryLabelRequest& r)
{
    auto len = [](const std::optional<QString>& t) { return t ? int(t->size()) : 0; };
    int score = len(r.address1) + len(r.address2) + len(r.customizationDetails) + len(r.timeToReceive) + len(r.notes) +
                len(r.attentions) + int(r.invoice.customer.name.size()) + len(r.phoneNumber);
    if (r.numberOfBags && *r.numberOfBags > 0) score += 15;
    if (lblFilled(r.barcode)) score += 80;
    if (r.logoBytes && !r.logoBytes->isEmpty()) score += 40;
    return score;
}

// The bounds are inclusive: 80 gives 1.7 and 81 gives 1.5. An address of 30, a name of 12 and a
// phone of 10, with barcode and logo, score 52 + 80 + 40 = 172 and give 1.2.
double DeliveryLabelLayout::densityMultiplier(int score)
{
    if (score <= 80) return 1.7;
    if (score <= 120) return 1.5;
    if (score <= 160) return 1.35;
    if (score <= 200) return 1.2;
    if (score <= 250) return 1.1;
    if (score <= 300) return 1.0;
    if (score <= 350) return 0.92;
    return 0.85;
}

LabelSizeConfig DeliveryLabelLayout::calculateDynamicSizeConfig(const DeliveryLabelRequest& request,
                                                                const LabelSizeConfig& row)
{
    const double m = densityMultiplier(contentScore(request));
    LabelSizeConfig c = row;
    // The pointers refer to the copy `c`, so the row passed in stays unchanged.
    for (double* v : {&c.headerFontSize, &c.titleFontSize, &c.bodyFontSize, &c.smallFontSize, &c.sectionSpacing,
                      &c.itemSpacing}) {
        *v *= m;
    }
    // Barcode and logo grow by small fixed factors whatever the multiplier, and on a crowded label
    // they keep the row's size.
    if (m > 1) {
        c.barcodeWidth *= 1.1;
        c.barcodeHeight *= 1.15;
        c.logoHeight *= 1.1;
    }
    return c;
}

// Table sizes are millimetres turned into points. A4 takes the sales order's constants instead, so
// both documents share one page size.
QSizeF DeliveryLabelLayout::pageSize(const QString& key)
{
    if (key == QLatin1String("A4")) return QSizeF(SalesOrderLayout::kA4Width, SalesOrderLayout::kA4Height);
    const LabelSizeConfig row = sizeRow(key);
    return QSizeF(row.width * PdfDocument::kMmToPt, row.height * PdfDocument::kMmToPt);
}

// The margin is used as it stands, without the millimetre conversion that pageSize() applies to
// width and height.
QMarginsF DeliveryLabelLayout::margins(const QString& key)
{
    const double m = sizeRow(key).margin;
    return QMarginsF(m, m, m, m);
}

QString DeliveryLabelLayout::compactNotes(const QString& notes)
{
    const QString text = lblOneLine(notes);
    // 80 characters stay whole; 81 become the first 77 and three dots, 80 again.
    if (text.size() <= 80) return text;
    // Never half of an emoji or other character beyond the basic plane.
    const qsizetype cut = text.at(76).isHighSurrogate() ? 76 : 77;
    return text.left(cut) + QStringLiteral("...");
}

QString DeliveryLabelLayout::bagText(qint64 bags)
{
    return QString::number(bags) + QStringLiteral(" bag") + (bags >= 2 ? QStringLiteral("s") : QString());
}

// Splits on a comma followed by a space, so "fragile, call first" gives FRAGILE and CALL FIRST
// while "a,b" stays one chip.
QStringList DeliveryLabelLayout::attentionChips(const QString& attentions)
{
    QStringList chips;
    for (const QString& piece : attentions.split(QStringLiteral(", "))) chips << piece.toUpper();
    return chips;
}

// Finds the factor, at most 1, at which the label fits between the margins. Sizes come from the
// request's label size, so the page painted on must have that same size and margins.
double DeliveryLabelLayout::contentScale(const DeliveryLabelRequest& request)
{
    const QSizeF page = pageSize(request.labelSize);
    const QMarginsF m = margins(request.labelSize);
    const LabelSizeConfig c = calculateDynamicSizeConfig(request, sizeRow(request.labelSize));
    const double width = page.width() - m.left() - m.right();
    const double height = page.height() - m.top() - m.bottom();
    double scale = 1;
    // Narrower text wraps differently, so the factor is refined a few times.
    for (int i = 0; i < 8; ++i) {
        // Content to be shrunk by `scale` is laid out on a width of width / scale, so that it
        // fills the real width once scaled.
        const double needed = PdfDocument::measureHeight(width / scale, QMarginsF(), [&](DocumentPainter& doc) {
            doc.gap(LabelBlocks{doc, request, c}.all(0, 0, false));
        });
        if (needed * scale <= height + 0.01) return scale;
        // With a height of 200 and 250 needed, the next factor is 0.8; if the wider layout then
        // needs 240, 240 * 0.8 = 192 fits. The 0.97 makes each further try at least 3% smaller, so
        // the search keeps moving.
        scale = std::min(scale * 0.97, height / needed);
    }
    return scale;
}

void DeliveryLabelLayout::paint(DocumentPainter& doc, const DeliveryLabelRequest& request)
{
    const LabelSizeConfig c = calculateDynamicSizeConfig(request, sizeRow(request.labelSize));
    const double scale = contentScale(request);
    const QRectF area = doc.area();
    // A label that fits is drawn directly; the scaled path needs a painter to transform.
    if (scale >= 1 || !doc.painter()) {
        LabelBlocks{doc, request, c}.all(area.top(), area.bottom(), true);
        return;
    }
    QPainter* p = doc.painter();
    p->save();
    // Moved before scaling, so the offset is in page units and the inner layout can start at 0, 0.
    p->translate(area.topLeft());
    p->scale(scale, scale);
    // The inner area is enlarged by the same factor: 160 x 200 at 0.8 is laid out as 200 x 250 and
    // lands on 160 x 200 again. Payment and barcode so still reach the bottom edge.
    DocumentPainter inner(p, doc.metricsDevice(), QRectF(0, 0, area.width() / scale, area.height() / scale));
    LabelBlocks{inner, request, c}.all(0, area.height() / scale, true);
    p->restore();
}

QByteArray DeliveryLabelLayout::render(const DeliveryLabelRequest& request)
{
    return PdfDocument::render(pageSize(request.labelSize), margins(request.labelSize), QStringLiteral("Delivery Label"),
                               [&request](DocumentPainter& doc) { paint(doc, request); });
}

}  // namespace orvo
