/*
 * Lays a statement out from top to bottom on a DocumentPainter: header, summary, table and footer,
 * each starting where the one before left doc.y(). The contact box, the summary, the table rows
 * and the footer are measured first, then passed to roomFor, and only then read doc.y(), because a
 * page turn moves it; doc.gap closes each block by moving on past it. Horizontal positions go
 * through Sides, which mirrors them when the contact's name holds Arabic. The amounts come from
 * StatementFigures, and direct painting is skipped when doc.painter() is null.
 */
#include "app/features/statements/services/statement_document.h"

#include "app/services/money/currency_service.h"
#include "app/services/printing/document_painter.h"
#include "app/services/printing/pdf_document.h"
#include "app/services/printing/print_fonts.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace orvo {

namespace {

const QColor kLabelGrey(0x61, 0x61, 0x61);
const QColor kMutedGrey(0x75, 0x75, 0x75);
const QColor kDarkGrey(0x42, 0x42, 0x42);
const QColor kLineGrey(0xE0, 0xE0, 0xE0);
const QColor kBoxGrey(0xF5, 0xF5, 0xF5);
const QColor kTitleGrey(0xEE, 0xEE, 0xEE);
const QColor kGreen(0x38, 0x8E, 0x3C);
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kCancelledRow(0xFF, 0xEB, 0xEE);

constexpr double kBoxPad = 16;
constexpr double kCellPad = 8;
// Relative widths in the order of the cells from rowCells and the titles in paintTable; the three
// must change together.
constexpr std::array<double, 6> kColumnWeights{1.5, 1.5, 2, 1.5, 1.5, 1.5};

TextStyle plain(double size, const QColor& color = Qt::black, int weight = QFont::Normal)
{
    TextStyle s;
    s.size = size;
    s.color = color;
    s.weight = weight;
    // Off for the fixed English labels and the figures; paintHeader turns it back on for an Arabic
    // contact name.
    s.arabicRule = false;
    return s;
}

// The page's geometry: start and end sides follow its direction.
struct Sides {
    QRectF area;
    bool rtl = false;
    // `from` is counted from the side where reading starts. In an area from 40 to 555, a box of
    // width 100 at 16 begins at x = 56 left to right, and at 555 - 16 - 100 = 439 right to left.
    [[nodiscard]] QRectF place(double from, double width, double top, double height) const
    {
        return rtl ? QRectF(area.right() - from - width, top, width, height)
                   : QRectF(area.left() + from, top, width, height);
    }
    [[nodiscard]] Qt::Alignment start() const { return rtl ? Qt::AlignRight : Qt::AlignLeft; }
    [[nodiscard]] Qt::Alignment end() const { return rtl ? Qt::AlignLeft : Qt::AlignRight; }
};

void fillBox(QPainter* p, const QRectF& box, double radius, const std::optional<QColor>& fill,
             const std::optional<QColor>& border = std::nullopt)
{
    if (!p) return;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    if (fill) p->fillPath(path, *fill);
    if (border) {
        p->setPen(QPen(*border, 1));
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
    }
}

// A stack of texts; measures when `box` is empty, paints otherwise.
struct Line {
    QString text;
    TextStyle style;
    double gapBefore = 0;
};

// Adds up the same gaps and wrapped heights that paintStack walks through. The two must stay in
// step, since boxes are sized by this one and filled by the other. An empty stack gives 0.
double stackHeight(const DocumentPainter& doc, const std::vector<Line>& lines, double width)
{
    double h = 0;
    for (const auto& l : lines) h += l.gapBefore + doc.textHeight(l.text, l.style, width);
    return h;
}

void paintStack(DocumentPainter& doc, const std::vector<Line>& lines, const QRectF& box, Qt::Alignment align)
{
    double y = box.top();
    for (const auto& l : lines) {
        y += l.gapBefore;
        const double h = doc.textHeight(l.text, l.style, box.width());
        doc.drawText(QRectF(box.left(), y, box.width(), h), l.text, l.style, align);
        y += h;
    }
}

// drawText sets text from the top of its box: centred here by its own height.
void drawCentred(DocumentPainter& doc, const QRectF& box, const QString& text, const TextStyle& style,
                 Qt::Alignment align)
{
    // A text 12 high in a box 30 high starts 9 below the box's top.
    const double h = doc.textHeight(text, style, box.width());
    doc.drawText(QRectF(box.left(), box.top() + (box.height() - h) / 2, box.width(), h), text, style, align);
}

// Keeps a block whole: a new page when it does not fit on this one.
void roomFor(DocumentPainter& doc, double height)
{
    // A block that already stands at the top of a page stays there even when it is too tall: a new
    // page would offer no more room and leave a blank one behind.
    if (doc.y() > doc.area().top() && doc.y() + height > doc.area().bottom()) doc.newPage();
}

void paintHeader(DocumentPainter& doc, const Sides& sides, const StatementRequest& r, bool arabic)
{
    const TextStyle title = plain(24, Qt::black, QFont::Bold);
    const TextStyle date = plain(12);
    const QString titleText = QStringLiteral("Statement of Account");
    const QString dateText = StatementDocument::dateText(r.now.date());
    const double w = sides.area.width();
    const double rowH = std::max(doc.textHeight(titleText, title, w), doc.textHeight(dateText, date, w));
    drawCentred(doc, sides.place(0, w, doc.y(), rowH), titleText, title, sides.start());
    // Title and date share one full-width rectangle and are kept apart only by their opposite
    // alignments.
    drawCentred(doc, sides.place(0, w, doc.y(), rowH), dateText, date, sides.end());
    doc.gap(rowH + 16);

    TextStyle name = plain(14, Qt::black, QFont::Bold);
    if (arabic) {
        name.arabicFont = true;
        name.arabicRule = true;
    }
    std::vector<Line> contact{{QStringLiteral("Customer"), plain(10, kLabelGrey)}, {r.contact.name, name, 4}};
    if (r.contact.phoneNumber && !r.contact.phoneNumber->isEmpty())
        contact.push_back({*r.contact.phoneNumber, plain(11), 2});
    if (r.contact.email && !r.contact.email->isEmpty()) contact.push_back({*r.contact.email, plain(11), 2});
    std::vector<Line> period;
    // The period is printed only when both ends are set; with one end open its stack stays empty
    // and the contact gets the whole width.
    if (r.startDate && r.endDate) {
        period = {{QStringLiteral("Period"), plain(10, kLabelGrey)},
                  {StatementDocument::dateText(*r.startDate) + QStringLiteral(" - ") +
                       StatementDocument::dateText(*r.endDate),
                   plain(12, Qt::black, QFont::Bold), 4}};
    }
    const double inner = w - 2 * kBoxPad;
    const double half = period.empty() ? inner : inner / 2;
    // The taller of the two stacks decides the height of the box, with padding above and below.
    const double h = std::max(stackHeight(doc, contact, half), stackHeight(doc, period, half)) + 2 * kBoxPad;
    roomFor(doc, h);
    fillBox(doc.painter(), QRectF(sides.area.left(), doc.y(), w, h), 8, kBoxGrey);
    // Taken after roomFor, which may have moved to a new page. The rectangles below get the full h
    // as their height, but paintStack uses only their top, left and width.
    const double top = doc.y() + kBoxPad;
    // An Arabic name reads from the right edge of its half.
    paintStack(doc, contact, sides.place(kBoxPad, half, top, h), arabic ? Qt::AlignRight : Qt::AlignLeft);
    if (!period.empty()) paintStack(doc, period, sides.place(kBoxPad + half, half, top, h), sides.end());
    doc.gap(h);
}

// One line per currency of the statement; the main currency's zero when none.
QStringList amountLines(const StatementTotals& totals, double (*pick)(const CurrencyStatementTotals&),
                        bool balance = false)
{
    QStringList lines;
    for (const auto& c : totals.currencies) {
        // Total and paid are printed without a sign, so -150 shows as 150; the balance leaves its
        // sign to shownBalance.
        const double amount = balance ? totals.shownBalance(pick(c)) : std::abs(pick(c));
        lines << StatementFigures::money(c.currency, amount);
    }
    if (lines.isEmpty()) lines << CurrencyService::formatMainCurrency(0);
    return lines;
}

// Works in two passes: all three stacks are built and measured before anything is drawn, because
// the box height and the centring depend on the tallest one.
void paintSummary(DocumentPainter& doc, const Sides& sides, const StatementTotals& totals)
{
    const auto items = StatementDocument::summaryItems(totals);
    const double w = sides.area.width();
    const double third = (w - 2 * kBoxPad) / 3;
    std::array<std::vector<Line>, 3> stacks;
    // The least content height, equal to the length of the divider lines, so a divider stays
    // within the padding. With short stacks the box is 40 + 2 * 16 = 72 high and the dividers
    // start 16 below its top.
    double contentH = 40;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const StatementSummaryItem& item = items[i];
        stacks[i].push_back({item.label, plain(10, kMutedGrey)});
        const TextStyle amount = plain(item.bold ? 16 : 14, item.color, item.bold ? QFont::Bold : QFont::Normal);
        for (int k = 0; k < item.amounts.size(); ++k) stacks[i].push_back({item.amounts[k], amount, k == 0 ? 4.0 : 2.0});
        contentH = std::max(contentH, stackHeight(doc, stacks[i], third));
    }
    const double h = contentH + 2 * kBoxPad;
    roomFor(doc, h);
    const double top = doc.y();
    // Drawn half a unit inside the box, so that the border, which is 1 wide and centred on its
    // path, does not spill over the edge.
    fillBox(doc.painter(), QRectF(sides.area.left() + 0.5, top + 0.5, w - 1, h - 1), 8, std::nullopt, kLineGrey);
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        const double from = kBoxPad + third * double(i);
        const double stackH = stackHeight(doc, stacks[i], third);
        // Each stack is centred by its own height, so one with a single currency line sits level
        // with the middle of a taller neighbour.
        paintStack(doc, stacks[i], sides.place(from, third, top + (h - stackH) / 2, stackH), Qt::AlignHCenter);
        // A divider stands on the boundary before each column but the first.
        if (i > 0 && doc.painter()) {
            doc.painter()->fillRect(sides.place(from - 0.5, 1, top + (h - 40) / 2, 40), kLineGrey);
        }
    }
    doc.gap(h);
}


// Column rectangles in reading order: mirrored on a right-to-left page.
std::array<QRectF, 6> columnsAt(const Sides& sides, double top, double height)
{
    // The weights add up to 9.5, so an area 475 wide gives columns of 75 and, for the type, 100.
    // Dividing by the sum makes the columns fill the area whatever the weights are.
    const double sum = std::accumulate(kColumnWeights.begin(), kColumnWeights.end(), 0.0);
    std::array<QRectF, 6> out;
    double from = 0;
    for (std::size_t i = 0; i < kColumnWeights.size(); ++i) {
        const double cw = sides.area.width() * kColumnWeights[i] / sum;
        out[i] = sides.place(from, cw, top, height);
        from += cw;
    }
    return out;
}

// One word wider than its cell ("quotation_CONFIRMED", a long amount) is set
// smaller rather than broken over two lines.
TextStyle fitted(const DocumentPainter& doc, const QString& text, const TextStyle& base, double width)
{
    TextStyle style = base;
    // Text with spaces can wrap between words and keeps its size. Amounts ending in " LBP" hold a
    // space too, but must stay on one line, so they go on to be shrunk.
    if (text.contains(QLatin1Char(' ')) && !text.endsWith(QLatin1String(" LBP"))) return style;
    // Measured again at each size: a font's sizes do not scale its advance
    // exactly, and a word a hair too wide breaks at its hyphen.
    double need = doc.textWidth(text, style);
    for (int tries = 0; need > width && need > 0 && style.size > 6.0 && tries < 12; ++tries) {
        // Scales by the overshoot with 5% to spare, rounded down to a tenth: size 10 needing 75 in
        // a width of 61 gives 10 * 61 / 75 * 0.95 = 7.72, so 7.7. Taking off at least 0.1 makes
        // each try progress; 6 is the floor, and text still too wide there is left as it is.
        style.size = std::max(6.0, std::min(style.size - 0.1, std::floor(style.size * width / need * 0.95 * 10) / 10));
        need = doc.textWidth(text, style);
    }
    return style;
}

void paintTableRow(DocumentPainter& doc, const Sides& sides, const std::array<StatementCell, 6>& cells, const TextStyle& base,
                   const std::optional<QColor>& background)
{
    // Laid out at height 0 just for the widths: the row's height depends on the wrapped texts, and
    // its top is known only after roomFor.
    auto columns = columnsAt(sides, 0, 0);
    double textH = 0;
    std::array<TextStyle, 6> styles;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        styles[i] = fitted(doc, cells[i].text, base, columns[i].width() - 2 * kCellPad);
        // The cell's own colour replaces the one in the base style, for the title row as well.
        styles[i].color = cells[i].color;
        textH = std::max(textH, doc.textHeight(cells[i].text, styles[i], columns[i].width() - 2 * kCellPad));
    }
    const double h = textH + 2 * kCellPad;
    roomFor(doc, h);
    // Laid out again with the real top, which a page turn in roomFor may have changed.
    columns = columnsAt(sides, doc.y(), h);
    if (QPainter* p = doc.painter()) {
        const QRectF row(sides.area.left(), doc.y(), sides.area.width(), h);
        // The background goes down before the cell borders, or it would cover them.
        if (background) p->fillRect(row, *background);
        p->setPen(QPen(kLineGrey, 1));
        p->setBrush(Qt::NoBrush);
        for (const QRectF& c : columns) p->drawRect(c);
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        drawCentred(doc, columns[i].adjusted(kCellPad, kCellPad, -kCellPad, -kCellPad), cells[i].text, styles[i],
                    cells[i].align);
    }
    doc.gap(h);
}

QColor paidColour(const StatementRowFigures& f)
{
    if (f.paid == 0) return Qt::black;
    return f.negative ? kRed : kGreen;
}

// Compares with exactly 0, so it relies on a balance already rounded by shown; a raw 0.004 would
// come out orange.
QColor balanceColour(double balance)
{
    if (balance > 0) return kOrange;
    return balance == 0 ? kGreen : kRed;
}

// Rounded as printed, so a balance of 0.004 is the green zero it shows.
double shown(const QString& currency, double amount)
{
    const double r = CurrencyService::roundForCurrency(currency, amount);
    // A tiny negative amount can round to -0, which would print with a minus sign; this makes it a
    // plain zero.
    return r == 0 ? 0.0 : r;
}

void paintTable(DocumentPainter& doc, const Sides& sides, const std::vector<Invoice>& documents,
                const QSet<qint64>& purchaseCreditNotes)
{
    const Qt::Alignment centre = Qt::AlignHCenter;
    std::array<StatementCell, 6> titles{{{QStringLiteral("Date"), centre},
                                {QStringLiteral("Invoice #"), centre},
                                {QStringLiteral("Type"), centre},
                                {QStringLiteral("Total"), centre},
                                {QStringLiteral("Paid"), centre},
                                {QStringLiteral("Balance"), centre}}};
    // The titles go through the same routine as the documents, so their columns and padding match.
    // This runs once, before the loop, and is not repeated after a page turn.
    paintTableRow(doc, sides, titles, plain(10, Qt::black, QFont::Bold), kTitleGrey);
    const TextStyle body = plain(10);
    for (const Invoice& invoice : documents) {
        // An invoice without an id is looked up as 0. Whether a credit note belongs to a purchase
        // cannot be read from the invoice alone, hence the set.
        const auto cells = StatementDocument::rowCells(invoice, purchaseCreditNotes.contains(invoice.id.value_or(0)));
        const bool cancelled = StatementFigures::isCancelled(invoice.rawOrderType);
        // Cancelled documents still get a row, tinted, although StatementFigures::totals leaves
        // them out of the sums.
        paintTableRow(doc, sides, cells, body, cancelled ? std::optional(kCancelledRow) : std::nullopt);
    }
}

void paintFooter(DocumentPainter& doc, const Sides& sides, const StatementRequest& r)
{
    TextStyle note = plain(9, kMutedGrey);
    note.italic = true;
    const TextStyle stamp = plain(9, kMutedGrey);
    const QString left = r.unpaidOnly ? QStringLiteral("Showing unpaid/partially paid invoices only")
                                      : QStringLiteral("Showing all invoices");
    const QString right = QStringLiteral("Generated: ") + r.now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const double w = sides.area.width();
    const double rowH = std::max(doc.textHeight(left, note, w), doc.textHeight(right, stamp, w));
    // The rule, the space under it and the text are reserved together (9 + rowH), so the rule is
    // not left alone at the foot of a page.
    roomFor(doc, 9 + rowH);
    if (doc.painter()) doc.painter()->fillRect(QRectF(sides.area.left(), doc.y(), w, 1), kLineGrey);
    doc.gap(9);
    drawCentred(doc, sides.place(0, w, doc.y(), rowH), left, note, sides.start());
    drawCentred(doc, sides.place(0, w, doc.y(), rowH), right, stamp, sides.end());
    doc.gap(rowH);
}

}  // namespace

// Figures are in the document's historicalMainCurrency, without conversion. The cells must keep
// the order of the column titles.
std::array<StatementCell, 6> StatementDocument::rowCells(const Invoice& invoice, bool purchaseCreditNote)
{
    const StatementRowFigures f = StatementFigures::row(invoice, purchaseCreditNote);
    const QString& code = invoice.historicalMainCurrency;
    // Rounded once here, so the printed text and the colour are judged from the same value.
    const double balance = shown(code, f.balance);
    return {{
        {dateText(invoice.date.date()), Qt::AlignLeft},
        {QStringLiteral("#") + invoice.number(), Qt::AlignLeft},
        {StatementFigures::orderTypeName(invoice.rawOrderType), Qt::AlignLeft},
        {StatementFigures::money(code, f.total), Qt::AlignRight, f.negative ? kRed : QColor(Qt::black)},
        {StatementFigures::money(code, f.paid), Qt::AlignRight, paidColour(f)},
        {StatementFigures::money(code, balance), Qt::AlignRight, balanceColour(balance)},
    }};
}

std::array<StatementSummaryItem, 3> StatementDocument::summaryItems(const StatementTotals& totals)
{
    // One flag picks both the wording and the colour of the last item, so they cannot disagree.
    const bool owes = totals.isNegative();
    return {{
        {QStringLiteral("Total Amount"), kDarkGrey,
         amountLines(totals, [](const CurrencyStatementTotals& c) { return c.total; }), false},
        {QStringLiteral("Amount Paid"), kGreen,
         amountLines(totals, [](const CurrencyStatementTotals& c) { return c.paid; }), false},
        {owes ? QStringLiteral("You Owe") : QStringLiteral("Balance Due"), owes ? kRed : kOrange,
         amountLines(totals, [](const CurrencyStatementTotals& c) { return c.balance(); }, true), true},
    }};
}

QString StatementDocument::dateText(const QDate& date)
{
    // The locale is fixed, so month names stay English whatever language the program or system
    // uses.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMM d, yyyy"));
}

void StatementDocument::paint(DocumentPainter& doc, const StatementRequest& request)
{
    // The contact's name alone decides the page's direction; the program's language plays no part.
    const bool arabic = PrintFonts::containsArabic(request.contact.name);
    if (QPainter* p = doc.painter()) p->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    const Sides sides{doc.area(), arabic};
    paintHeader(doc, sides, request, arabic);
    doc.gap(20);
    paintSummary(doc, sides, request.totals);
    doc.gap(20);
    paintTable(doc, sides, request.documents, request.purchaseCreditNotes);
    doc.gap(30);
    paintFooter(doc, sides, request);
}

QByteArray StatementDocument::render(const StatementRequest& request)
{
    // With 40 taken off each side, the page of 595.28 by 841.89 leaves 515.28 by 761.89 for
    // content.
    return PdfDocument::render(pageSize(), QMarginsF(kMargin, kMargin, kMargin, kMargin),
                               QStringLiteral("Statement of Account"),
                               [&request](DocumentPainter& doc) { paint(doc, request); });
}

}  // namespace orvo
