// The delivery block of the printed sales order. Its notes have no length
// limit, so the block goes on over as many pages as it needs.
#include "app/services/printing/sales_order_document.h"
#include "app/services/printing/sales_order_document_parts.h"

#include "app/services/printing/document_painter.h"

#include <QPainter>

namespace orvo::sales_order_parts {

namespace {

constexpr double kLineGap = 4;
constexpr double kTitleGap = 8;

TextStyle titleStyle()
{
    TextStyle title = style(10, QColor(0x75, 0x75, 0x75), QFont::Bold);
    title.letterSpacing = 1;
    return title;
}

std::vector<std::pair<QString, TextStyle>> deliveryLines(const SalesOrderPrintRequest& r)
{
    const SalesOrderPrintOptions& o = r.options;
    std::vector<std::pair<QString, TextStyle>> lines;
    const TextStyle plain = style(12);
    const TextStyle user = userStyle(12);
    if (o.showAddress1 && filled(r.address1)) lines.push_back({QStringLiteral("Address 1: ") + *r.address1, user});
    if (o.showAddress2 && filled(r.address2)) lines.push_back({QStringLiteral("Address 2: ") + *r.address2, user});
    if (o.showPhoneNumber2 && filled(r.phoneNumber2)) lines.push_back({QStringLiteral("Phone 2: ") + *r.phoneNumber2, plain});
    if (o.showTimeOrderTaken) {
        lines.push_back({QStringLiteral("Time Order Taken: ") + SalesOrderLayout::formatDateTime(r.timeOrderTaken), plain});
    }
    if (o.showTimeToReceive && filled(r.timeToReceive)) {
        lines.push_back({QStringLiteral("Time to Receive: ") + *r.timeToReceive, plain});
    }
    if (o.showCustomizationDetails && filled(r.customizationDetails)) {
        lines.push_back({QStringLiteral("Customization: ") + *r.customizationDetails, plain});
    }
    if (o.showDeliveryNotes && filled(r.notes)) lines.push_back({QStringLiteral("Notes: ") + *r.notes, user});
    if (o.showAttentions && filled(r.attentions)) lines.push_back({QStringLiteral("Attentions: ") + *r.attentions, plain});
    if (o.showNumberOfBags && r.numberOfBags && *r.numberOfBags > 0) {
        lines.push_back({QStringLiteral("Number of Bags: ") + QString::number(*r.numberOfBags), style(12, Qt::black, QFont::Bold)});
    }
    return lines;
}

// How much of `text` (from its start) fits `room` high in a box `w` wide:
// cut after a space where one falls in what fits, never inside a surrogate pair.
qsizetype fittingLength(const DocumentPainter& doc, const QString& text, const TextStyle& s, double w, double room)
{
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (doc.textHeight(text.left(mid), s, w) <= room) low = mid;
        else high = mid - 1;
    }
    if (low > 0 && low < text.size() && text[low - 1].isHighSurrogate()) --low;
    if (low < text.size()) {
        const qsizetype space = text.lastIndexOf(QLatin1Char(' '), low - 1);
        if (space > 0) low = space + 1;
    }
    return low;
}

}  // namespace

std::vector<DeliveryPiece> Page::deliveryPieces(double top) const
{
    std::vector<DeliveryPiece> pieces;
    const auto lines = deliveryLines(d.request);
    if (lines.empty()) return pieces;
    const double w = width() - kBarWidth - 2 * kBoxPad;
    const double bottom = doc.area().bottom() - kBoxPad;
    pieces.push_back({{}, true});
    double y = top + kBoxPad + doc.textHeight(QStringLiteral("DELIVERY DETAILS"), titleStyle(), w) + kTitleGap;
    bool freshPage = false;
    for (const auto& [whole, s] : lines) {
        QString rest = whole;
        while (!rest.isEmpty()) {
            const double h = doc.textHeight(rest, s, w);
            if (y + h <= bottom) {
                pieces.back().lines.push_back({rest, s});
                y += h + kLineGap;
                freshPage = false;
                break;
            }
            // A line short of the room: the page may wrap a cut text a line
            // longer than it measures here.
            const double line = doc.textHeight(QStringLiteral("X"), s, w);
            qsizetype cut = fittingLength(doc, rest, s, w, bottom - y - line);
            // A whole page always takes something, so the rest moves on.
            if (cut == 0 && freshPage) cut = 1;
            if (const QString part = rest.left(cut).trimmed(); !part.isEmpty()) pieces.back().lines.push_back({part, s});
            rest = rest.mid(cut).trimmed();
            if (rest.isEmpty()) break;
            pieces.push_back({});
            y = doc.area().top() + kBoxPad;
            freshPage = true;
        }
    }
    return pieces;
}

double Page::deliveryPiece(const DeliveryPiece& piece, double top, bool draw) const
{
    if (piece.lines.empty() && !piece.titled) return 0;
    const double x = left() + kBarWidth + kBoxPad;
    const double w = width() - kBarWidth - 2 * kBoxPad;
    auto body = [&](double y, bool paint) {
        const double start = y;
        if (piece.titled) y += text(x, y, w, QStringLiteral("DELIVERY DETAILS"), titleStyle(), paint) + kTitleGap;
        for (const auto& [t, s] : piece.lines) {
            // Drawn with a line to spare below: a text the page wraps a line
            // longer than measured is shown whole rather than clipped.
            const double h = doc.textHeight(t, s, w);
            if (paint) doc.drawText(QRectF(x, y, w, h + doc.textHeight(QStringLiteral("X"), s, w)), t, s, {});
            y += h + kLineGap;
        }
        return y - start;
    };
    const double h = body(0, false) + 2 * kBoxPad;
    if (draw) {
        if (doc.painter()) doc.painter()->fillRect(QRectF(left(), top, kBarWidth, h), QColor(0x42, 0xA5, 0xF5));
        body(top + kBoxPad, true);
    }
    return h;
}

}  // namespace orvo::sales_order_parts
