/*
 * Lays out a product label as one column of name, codes and price inside a black frame, and
 * shrinks it when it is taller than the page. The same code measures and paints: each LabelColumn
 * method returns its height and draws only when asked, so the two cannot drift apart. render()
 * opens the page and calls paint(), which gets a factor from contentScale() and then draws through
 * paintBordered(). A code that cannot be encoded throws BarcodeValueError during painting, not
 * during measuring.
 */
#include "app/features/pos/services/product_label.h"

#include "app/services/money/currency_service.h"
#include "app/services/printing/barcode_vectors.h"
#include "app/services/printing/document_painter.h"
#include "app/services/printing/pdf_document.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

bool labelHas(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

TextStyle labelText(double size, bool bold = false, const QColor& color = Qt::black)
{
    TextStyle s;
    s.size = size;
    s.weight = bold ? QFont::Bold : QFont::Normal;
    s.color = color;
    s.arabicRule = false;
    return s;
}

// The codes are the label's point: one that cannot be printed refuses the
// label, in the user's words rather than the barcode library's.
std::vector<QRectF> barsOf(const QString& code, double width, double height)
{
    try {
        return BarcodeVectors::code128(code, width, height);
    } catch (const BarcodeValueError&) {
        throw BarcodeValueError(QStringLiteral("The barcode \"%1\" cannot be printed as bars: they carry Latin letters, "
                                               "Western digits and signs, and only so many of them")
                                    .arg(code)
                                    .toStdString());
    }
}

std::vector<QRectF> qrCells(const QString& code, double size)
{
    try {
        return BarcodeVectors::qr(code, size);
    } catch (const BarcodeValueError&) {
        throw BarcodeValueError("The QR code is too long to be printed");
    }
}

// The label's column inside its border; answers its height, paints when asked.
struct LabelColumn {
    DocumentPainter& doc;
    const ProductLabel& label;
    ProductLabelMetrics m;

    // One line at most: a text wider than the box is cut with "…".
    double oneLine(double x, double y, double w, const QString& text, const TextStyle& s, bool draw) const
    {
        // The height comes from a sample with a tall letter and a descender, at a width too large
        // to wrap. It therefore does not depend on the text shown.
        const double h = doc.textHeight(QStringLiteral("Ag"), s, 1e6);
        if (draw) {
            const QString shown = QFontMetricsF(doc.font(s), doc.metricsDevice()).elidedText(text, Qt::ElideRight, w);
            doc.drawText(QRectF(x, y, w, h), shown, s, Qt::AlignHCenter);
        }
        return h;
    }
    // Needs a QR code to be set; all() calls it only when codesOf() has found one. The square
    // never exceeds the column and is centred in it.
    double qr(double x, double y, double w, bool draw) const
    {
        const double size = std::min(m.qrSize, w);
        // Cells are built only for real painting, so an overlong code does not throw while the
        // label is being measured.
        if (draw && doc.painter()) {
            for (const QRectF& cell : qrCells(*label.product.qrCode, size)) {
                doc.painter()->fillRect(cell.translated(x + (w - size) / 2, y), Qt::black);
            }
        }
        return size + m.spacing / 2 + oneLine(x, y + size + m.spacing / 2, w, *label.product.qrCode, labelText(m.codeFontSize), draw);
    }
    double barcode(double x, double y, double w, bool standalone, bool draw) const
    {
        const QString& code = *label.product.barcode;
        // A barcode alone on its row is set 1.4 times as wide, up to the column's width, and 1.3
        // times as high.
        const double bw = std::min(w, m.barcodeWidth * (standalone ? 1.4 : 1));
        const double bh = m.barcodeHeight * (standalone ? 1.3 : 1);
        if (draw && doc.painter()) {
            for (const QRectF& bar : barsOf(code, bw, bh)) {
                doc.painter()->fillRect(bar.translated(x + (w - bw) / 2, y), Qt::black);
            }
        }
        // The digits under the bars are what a cashier types when the bars
        // do not scan: set smaller, then without their blanks, rather than cut.
        TextStyle s = labelText(ProductLabelLayout::barcodeTextSize(m, code.size(), standalone));
        QString shown = ProductLabelLayout::spacedCode(code);
        const double least = m.codeFontSize;
        if (const double need = doc.textWidth(shown, s); need > w)
            s.size = std::max(least, std::floor(s.size * w / need * 0.97 * 10) / 10);
        // Still too wide at that size: the blanks go. Only if that is not enough does oneLine cut
        // the text.
        if (doc.textWidth(shown, s) > w) shown = code;
        return bh + m.spacing / 2 + oneLine(x, y + bh + m.spacing / 2, w, shown, s, draw);
    }
    double all(double top, bool draw) const
    {
        const QRectF area = doc.area();
        const double x = area.left();
        const double w = area.width();
        double y = top;
        TextStyle name = labelText(ProductLabelLayout::getFontSizeForName(m, label.product.name), true);
        name.arabicFont = true;
        name.arabicRule = true;
        const double nameH = doc.textHeight(label.product.name, name, w);
        if (draw) doc.drawText(QRectF(x, y, w, nameH), label.product.name, name, Qt::AlignHCenter);
        y += nameH + m.spacing;
        switch (ProductLabelLayout::codesOf(label)) {
        case ProductLabelLayout::Codes::both: {
            // One part for the QR code and two for the bars, with the spacing between: a width of
            // 154 and spacing of 4 give 50 and 100. The row is as high as the taller of the two.
            const double share = (w - m.spacing) / 3;
            y += std::max(qr(x, y, share, draw), barcode(x + share + m.spacing, y, 2 * share, false, draw));
            break;
        }
        case ProductLabelLayout::Codes::barcode: y += barcode(x, y, w, true, draw); break;
        case ProductLabelLayout::Codes::qr: y += qr(x, y, w, draw); break;
        // Takes back the spacing added after the name, as no code follows it.
        case ProductLabelLayout::Codes::none: y -= m.spacing; break;
        }
        if (label.showPrice) {
            y += m.spacing;
            // The product's price is held in US dollars and converted when the label is drawn, so
            // the label shows the rate of that moment.
            const QString price = CurrencyService::formatMainCurrency(CurrencyService::convertFromUSD(label.product.price));
            const TextStyle caption = labelText(m.labelFontSize, false, QColor(0x42, 0x42, 0x42));
            const TextStyle amount = labelText(m.priceFontSize, true);
            const double ch = doc.textHeight(QStringLiteral("Retail Price"), caption, w);
            const double ah = doc.textHeight(price, amount, w);
            if (draw) {
                doc.drawText(QRectF(x, y, w, ch), QStringLiteral("Retail Price"), caption, Qt::AlignRight);
                doc.drawText(QRectF(x, y + ch, w, ah), price, amount, Qt::AlignRight);
            }
            y += ch + ah;
        }
        return y - top;
    }
};

// The column at `scale` inside the border: a 1-point black frame, padded by spacing + 2.
double paintBordered(DocumentPainter& doc, const ProductLabel& label, const ProductLabelMetrics& m, bool draw)
{
    // With a spacing of 4 the padding is 6, and with the frame's own point 7 on each side, so 14
    // is added to the content's height.
    const double pad = m.spacing + 2;
    const QRectF area = doc.area();
    // Only left and right are inset here. The top inset is passed to all() as its starting height,
    // and the bottom one is added to h.
    DocumentPainter inner(doc.painter(), doc.metricsDevice(), area.adjusted(1 + pad, 0, -1 - pad, 0));
    const double contentH = LabelColumn{inner, label, m}.all(area.top() + 1 + pad, draw);
    const double h = contentH + 2 * (1 + pad);
    if (draw && doc.painter()) {
        doc.painter()->save();
        doc.painter()->setPen(QPen(Qt::black, 1));
        doc.painter()->setBrush(Qt::NoBrush);
        // The half-point inset keeps the 1-point line wholly inside the area: its stroke runs from
        // 0 to 1, not from -0.5 to 0.5.
        doc.painter()->drawRect(QRectF(area.left() + 0.5, area.top() + 0.5, area.width() - 1, h - 1));
        doc.painter()->restore();
    }
    return h;
}

}  // namespace

ProductLabelMetrics ProductLabelLayout::metricsFor(const QString& labelRatio)
{
    ProductLabelMetrics m;
    // Any ratio other than "58:40", an empty or unknown one included, gets the 52 x 26 mm label.
    // The numbers are matched to fields by position, so reordering ProductLabelMetrics would
    // change the layout without an error.
    if (labelRatio == QLatin1String("58:40")) {
        m = {QSizeF(58 * PdfDocument::kMmToPt, 40 * PdfDocument::kMmToPt), 4, 32, 100, 20, 10, 12, 6, 6, 4};
    } else {
        m = {QSizeF(52 * PdfDocument::kMmToPt, 26 * PdfDocument::kMmToPt), 2, 20, 70, 14, 7, 8, 4, 4, 2};
    }
    return m;
}

double ProductLabelLayout::getFontSizeForName(const ProductLabelMetrics& m, const QString& name)
{
    // Counts UTF-16 units: 15 keep the base size, 16 lose one point, 26 two, and 36 or more three.
    const qsizetype n = name.size();
    if (n <= 15) return m.titleFontBase;
    if (n <= 25) return m.titleFontBase - 1;
    if (n <= 35) return m.titleFontBase - 2;
    return m.titleFontBase - 3;
}

double ProductLabelLayout::barcodeTextSize(const ProductLabelMetrics& m, qsizetype length, bool)
{
    // A 13-character code with a codeFontSize of 6 starts at 2 x 6 x 0.8 = 9.6. barcode() may
    // reduce it further to fit.
    const double base = 2 * m.codeFontSize;
    if (length >= 17) return base * 0.7;
    if (length >= 13) return base * 0.8;
    if (length >= 9) return base * 0.9;
    return base;
}

QString ProductLabelLayout::spacedCode(const QString& code)
{
    QStringList chars;
    for (const QChar c : code) chars << QString(c);
    return chars.join(QLatin1Char(' '));
}

ProductLabelLayout::Codes ProductLabelLayout::codesOf(const ProductLabel& label)
{
    const bool qr = labelHas(label.product.qrCode);
    const bool barcode = labelHas(label.product.barcode);
    if (label.showQrCode && qr && barcode) return Codes::both;
    // With the QR code switched off or empty the barcode stands alone if there is one. A label
    // with only a QR code that is switched off has no codes.
    if (!label.showQrCode || !qr) return barcode ? Codes::barcode : Codes::none;
    return Codes::qr;
}

// Finds a factor of at most 1 by repeated measuring, up to eight times. One division is not
// enough: a smaller scale gives a wider column, in which the name may wrap differently and change
// the height.
double ProductLabelLayout::contentScale(const ProductLabel& label)
{
    const ProductLabelMetrics m = metricsFor(label.labelRatio);
    const double width = m.page.width() - 2 * m.margin;
    const double height = m.page.height() - 2 * m.margin;
    double scale = 1;
    for (int i = 0; i < 8; ++i) {
        // paintBordered works out its own positions and does not advance the document, so its
        // height is handed over as a gap for measureHeight to see.
        const double needed = PdfDocument::measureHeight(
            width / scale, QMarginsF(), [&](DocumentPainter& doc) { doc.gap(paintBordered(doc, label, m, false)); });
        if (needed * scale <= height + 0.01) return scale;
        // With 100 points of room and 125 needed, the next factor is min(0.97, 0.8) = 0.8. Each
        // try cuts at least 3%, so the search cannot stall on one value. needed is never zero, as
        // frame and padding always count.
        scale = std::min(scale * 0.97, height / needed);
    }
    return scale;
}

void ProductLabelLayout::paint(DocumentPainter& doc, const ProductLabel& label)
{
    const ProductLabelMetrics m = metricsFor(label.labelRatio);
    const double scale = contentScale(label);
    if (scale >= 1 || !doc.painter()) {
        paintBordered(doc, label, m, true);
        return;
    }
    const QRectF area = doc.area();
    QPainter* p = doc.painter();
    p->save();
    // Moves before scaling, so that the area's corner stays where it is and only the content
    // shrinks from there.
    p->translate(area.topLeft());
    p->scale(scale, scale);
    // The inner area is enlarged by what the painter takes away: at 0.8 a width of 120 becomes
    // 150, which prints as 120 again. This is the width contentScale() measured with.
    DocumentPainter inner(p, doc.metricsDevice(), QRectF(0, 0, area.width() / scale, area.height() / scale));
    paintBordered(inner, label, m, true);
    p->restore();
}

QByteArray ProductLabelLayout::render(const ProductLabel& label)
{
    const ProductLabelMetrics m = metricsFor(label.labelRatio);
    return PdfDocument::render(m.page, QMarginsF(m.margin, m.margin, m.margin, m.margin), QStringLiteral("Product Label"),
                               [&label](DocumentPainter& doc) { paint(doc, label); });
}

}  // namespace orvo
