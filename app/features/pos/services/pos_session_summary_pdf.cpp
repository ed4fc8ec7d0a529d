/*
 * Turns a cash session's figures into a one-page PDF in two passes. lines() gathers the wording,
 * size and spacing of the page as plain data, taking its rows from CashSessionRows::of; render()
 * measures those lines, sizes the page from their total and paints them into the measured boxes.
 * Both passes take their font from summaryFont, so a change of font or size reaches measuring and
 * drawing alike. Nothing is kept between calls.
 */
#include "app/features/pos/services/pos_session_summary_pdf.h"

#include "app/services/printing/print_fonts.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace orvo {

namespace {

QString summaryText(bool arabic, const char* english, const char* arabicText)
{
    return QString::fromUtf8(arabic ? arabicText : english);
}

// The print fonts, as on receipts: the UI font's signs reach the PDF without
// their characters, so a reader of the page lost every "+" and "-".
QFont summaryFont(const PosSessionSummaryPdf::Line& line)
{
    QFont font(PrintFonts::containsArabic(line.text) ? PrintFonts::arabicFamily() : PrintFonts::latinFamily());
    font.setPointSizeF(line.pointSize);
    font.setBold(line.bold);
    return font;
}

}  // namespace

std::vector<PosSessionSummaryPdf::Line> PosSessionSummaryPdf::lines(const CashSessionSummary& s, bool arabic,
                                                                   const std::optional<CashSessionCount>& count)
{
    std::vector<Line> out;
    out.push_back({summaryText(arabic, "Session Summary", "ملخص الجلسة"), 14, true, 0});
    bool first = true;
    for (const CashSessionRow& row : CashSessionRows::of(s, arabic, count)) {
        // Balance and gap rows are bold. The first row alone gets 8 points above it, which parts
        // the title from the list.
        const bool balance = row.tone == CashSessionRow::Tone::balance || row.tone == CashSessionRow::Tone::gap;
        out.push_back({row.label + QStringLiteral(": ") + row.value, 10, balance, first ? 8 : 0});
        first = false;
    }
    // Notes made of blanks only leave no line.
    if (count && !count->notes.trimmed().isEmpty()) {
        out.push_back({summaryText(arabic, "Notes", "ملاحظات") + QStringLiteral(": ") + count->notes.trimmed(), 10, false, 0});
    }
    out.push_back({summaryText(arabic, "Session open since", "الجلسة مفتوحة منذ") + QLatin1Char(' ') +
                       CashSessionService::formatTime(s.session.openedAt.toQDateTime()),
                   9, false, 6});
    return out;
}

QByteArray PosSessionSummaryPdf::render(const CashSessionSummary& summary, bool arabic,
                                         const std::optional<CashSessionCount>& count)
{
    const std::vector<Line> content = lines(summary, arabic, count);
    const double textWidth = kPageWidthPt - 2 * kMarginPt;
    // The roll is as tall as its lines: measure first, then size the page.
    double height = 0;
    std::vector<QRectF> boxes;
    for (const Line& line : content) {
        const QFontMetricsF metrics(summaryFont(line));
        // The 10000 is just room to wrap in: the text breaks at textWidth, and box.height() is
        // what it takes.
        const QRectF box = metrics.boundingRect(QRectF(0, 0, textWidth, 10000), Qt::TextWordWrap, line.text);
        height += line.gapBefore;
        // Counted from the top of the printable area: the page layout's margins already shift the
        // painter's origin, so adding kMarginPt here would indent twice.
        boxes.emplace_back(0, height, textWidth, box.height());
        height += box.height();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // one unit is one point
    writer.setCreator(QStringLiteral("Orvo"));
    writer.setTitle(summaryText(arabic, "Session Summary", "ملخص الجلسة"));
    // With 100 points of lines the page is ceil(100 + 28.34) = 129 points tall. ExactMatch below
    // keeps that size from being swapped for a similar standard one.
    const QSizeF page(kPageWidthPt, std::ceil(height + 2 * kMarginPt));
    writer.setPageLayout(QPageLayout(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(kMarginPt, kMarginPt, kMarginPt, kMarginPt),
                                     QPageLayout::Point));
    QPainter painter(&writer);
    painter.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    // AlignAbsolute stops Qt from mirroring left and right under the right-to-left layout
    // direction set above.
    const Qt::Alignment start = Qt::AlignAbsolute | (arabic ? Qt::AlignRight : Qt::AlignLeft);
    for (std::size_t i = 0; i < content.size(); ++i) {
        painter.setFont(summaryFont(content[i]));
        painter.drawText(boxes[i], int(start | Qt::AlignTop | Qt::TextWordWrap), content[i].text);
    }
    // Ending the painter writes the closing part of the PDF into the buffer, so it has to come
    // before bytes is returned.
    painter.end();
    return bytes;
}

}  // namespace orvo
