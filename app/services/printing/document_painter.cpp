/*
 * Stacks blocks down one column by a vertical cursor, y_. A block measures itself first, then lets
 * ensureRoom break the page, and reads y_ after that because a break moves it back to the top. It
 * then draws and moves y_ down by its height. The same steps run with a null painter: drawing is
 * skipped, but y_, the page count and the transcript still advance. A measuring pass therefore
 * matches a painting pass given the same input and setup.
 */
#include "app/services/printing/document_painter.h"

#include "app/services/printing/barcode_vectors.h"
#include "app/services/printing/print_fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <algorithm>

namespace orvo {

namespace {

// Also passed as a width, to measure a text that must not wrap.
constexpr double kHugeHeight = 1e6;

QTextOption directedOption(const QString& text, const TextStyle& style, std::optional<Qt::Alignment> align)
{
    const bool rtl = style.arabicRule && PrintFonts::containsArabic(text);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (style.arabicRule) option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Left and right mean the page's edges, whatever the direction of the text.
    const Qt::Alignment fallback = rtl ? Qt::AlignRight : Qt::AlignLeft;
    // Without AlignAbsolute, Qt would swap left and right for a right-to-left text.
    option.setAlignment((align ? *align : fallback) | Qt::AlignTop | Qt::AlignAbsolute);
    return option;
}

}  // namespace

DocumentPainter::DocumentPainter(QPainter* painter, QPaintDevice* metrics, const QRectF& area,
                                 QPagedPaintDevice* paged)
    : painter_(painter), metrics_(metrics), area_(area), paged_(paged), y_(area.top()),
      dpi_(metrics ? metrics->logicalDpiY() : 72), family_(PrintFonts::latinFamily())
{
}

QFont DocumentPainter::font(const TextStyle& style) const
{
    QFont f(!style.family.isEmpty() ? style.family : style.arabicFont ? PrintFonts::arabicFamily() : family_);
    // Turns device units into points. At 96 dpi a size of 16 becomes 12 points, which the device
    // draws 16 units high again; at 72 dpi the size is unchanged.
    f.setPointSizeF(style.size * 72.0 / dpi_);
    f.setWeight(static_cast<QFont::Weight>(style.weight));
    f.setItalic(style.italic);
    f.setKerning(true);
    if (style.letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return f;
}

double DocumentPainter::textWidth(const QString& text, const TextStyle& style) const
{
    return QFontMetricsF(font(style), metrics_).horizontalAdvance(text);
}

double DocumentPainter::textHeight(const QString& text, const TextStyle& style, double width) const
{
    const QFontMetricsF fm(font(style), metrics_);
    // An empty text still takes one line, so a blank value keeps its place in the stack.
    if (text.isEmpty()) return fm.height();
    // The wrap flags must agree with the wrap mode in directedOption, or the drawn text could need
    // more lines than were measured here.
    const QRectF box = fm.boundingRect(QRectF(0, 0, std::max(1.0, width), kHugeHeight),
                                       Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    return std::max(box.height(), fm.height());
}

void DocumentPainter::ensureRoom(double height)
{
    // With the bottom at 800, y_ at 780 and a block of 30, the sum 810 passes the bottom and a
    // page begins. A cursor still at the top never breaks, so a block taller than the page runs
    // over its end instead of leaving an empty page before it.
    if ((!paged_ && !breaksPages_) || y_ + height <= area_.bottom() || y_ <= area_.top()) return;
    newPage();
}

void DocumentPainter::newPage()
{
    if (!paged_ && !breaksPages_) return;
    // During the callback pages_ still holds the old count, and a cursor set there is overwritten
    // by the reset to the top below.
    if (pageStart_) pageStart_(pages_ + 1);
    if (painter_ && paged_) paged_->newPage();
    ++pages_;
    y_ = area_.top();
}

void DocumentPainter::drawText(const QRectF& box, const QString& text, const TextStyle& style,
                               std::optional<Qt::Alignment> align)
{
    // Recorded before the painter check, so a measuring pass fills the transcript too; leaving it
    // set for both passes would list the texts twice.
    if (transcript_ && style.family.isEmpty() && !text.trimmed().isEmpty()) transcript_->append(text.trimmed());
    if (!painter_) return;
    painter_->setFont(font(style));
    painter_->setPen(style.color);
    painter_->drawText(box, text, directedOption(text, style, align));
}

void DocumentPainter::inset(double horizontal)
{
    area_.adjust(horizontal, 0, -horizontal, 0);
}

void DocumentPainter::gap(double height)
{
    // Asks for no room, so the cursor may pass the bottom. The next block then breaks the page and
    // starts at the top, and the gap is not carried over.
    y_ += height;
}

void DocumentPainter::text(const QString& text, const TextStyle& style, std::optional<Qt::Alignment> align)
{
    const double h = textHeight(text, style, width());
    ensureRoom(h);
    drawText(QRectF(area_.left(), y_, width(), h), text, style, align);
    y_ += h;
}

void DocumentPainter::divider(double thickness, double height, const QColor& color)
{
    ensureRoom(height);
    if (painter_) {
        painter_->fillRect(QRectF(area_.left(), y_ + (height - thickness) / 2, width(), thickness), color);
    }
    y_ += height;
}

void DocumentPainter::labelRow(const QString& label, const TextStyle& labelStyle, const std::vector<StackedText>& right)
{
    double rightWidth = 0;
    double rightHeight = 0;
    for (const StackedText& t : right) {
        rightWidth = std::max(rightWidth, textWidth(t.text, t.style));
        rightHeight += t.gapBefore + textHeight(t.text, t.style, kHugeHeight);
    }
    // The extra unit keeps a text from wrapping in a box of exactly its measured width. In a
    // column 200 wide, a widest text of 59 reserves 60 and leaves the label 136 after the gap of
    // 4.
    rightWidth = std::min(rightWidth + 1, width());
    const double labelWidth = std::max(1.0, width() - rightWidth - 4);
    const double labelHeight = textHeight(label, labelStyle, labelWidth);
    const double h = std::max(labelHeight, rightHeight);
    ensureRoom(h);
    drawText(QRectF(area_.left(), y_, labelWidth, labelHeight), label, labelStyle, Qt::AlignLeft);
    double ry = y_;
    for (const StackedText& t : right) {
        ry += t.gapBefore;
        const double th = textHeight(t.text, t.style, kHugeHeight);
        TextStyle plain = t.style;
        // These texts are always set against the right edge, and no direction is forced on them.
        plain.arabicRule = false;
        drawText(QRectF(area_.right() - rightWidth, ry, rightWidth, th), t.text, plain, Qt::AlignRight);
        ry += th;
    }
    y_ += h;
}

void DocumentPainter::inlineRow(const std::vector<InlinePart>& parts, bool fillLast, bool centred)
{
    struct Placed {
        double x, w, h;
    };
    std::vector<Placed> placed;
    double x = area_.left();
    double h = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const InlinePart& p = parts[i];
        x += p.gapBefore;
        const bool fill = fillLast && i + 1 == parts.size();
        // The filling piece gets what is left of the column, and its wrapped height can raise the
        // whole row.
        const double innerW = fill ? std::max(1.0, area_.right() - x - 2 * p.badgePadX)
                                   : textWidth(p.text, p.style) + 1;
        const double innerH = textHeight(p.text, p.style, fill ? innerW : kHugeHeight);
        const double w = innerW + (p.badge ? 2 * p.badgePadX : 0);
        const double ph = innerH + (p.badge ? 2 * p.badgePadY : 0);
        placed.push_back({x, w, ph});
        h = std::max(h, ph);
        x += w;
    }
    if (centred && !fillLast) {
        // Pieces were placed from the left, so the group moves by half the space left over: ending
        // at 140 in a column ending at 200, it shifts by 30. A row that is too wide stays at the
        // left.
        const double shift = std::max(0.0, (area_.right() - x) / 2);
        for (Placed& at : placed) at.x += shift;
    }
    ensureRoom(h);
    for (size_t i = 0; i < parts.size(); ++i) {
        const InlinePart& p = parts[i];
        const Placed& at = placed[i];
        // Shorter pieces sit in the middle of the row: one of 12 in a row of 20 starts 4 down.
        const double top = y_ + (h - at.h) / 2;
        if (painter_ && p.badge) {
            QPainterPath path;
            path.addRoundedRect(QRectF(at.x, top, at.w, at.h), p.badgeRadius, p.badgeRadius);
            painter_->fillPath(path, *p.badge);
        }
        const double pad = p.badge ? p.badgePadX : 0;
        const double padY = p.badge ? p.badgePadY : 0;
        drawText(QRectF(at.x + pad, top + padY, at.w - 2 * pad, at.h - 2 * padY), p.text, p.style,
                 p.badge ? std::optional<Qt::Alignment>(Qt::AlignHCenter) : std::nullopt);
    }
    y_ += h;
}

void DocumentPainter::image(const QByteArray& bytes, double boxHeight)
{
    QImage img;
    // Returns before ensureRoom, so unreadable bytes neither take height nor cause a page break.
    if (!img.loadFromData(bytes) || img.isNull()) return;
    // A 400 by 50 image in a column of 200 and a box of 50 becomes 200 by 25, drawn 12.5 down. The
    // full box height is used up whatever the fitted size.
    const QSizeF fitted = QSizeF(img.size()).scaled(QSizeF(width(), boxHeight), Qt::KeepAspectRatio);
    ensureRoom(boxHeight);
    if (painter_) {
        const QRectF target(area_.left() + (width() - fitted.width()) / 2, y_ + (boxHeight - fitted.height()) / 2,
                            fitted.width(), fitted.height());
        painter_->save();
        painter_->setRenderHint(QPainter::SmoothPixmapTransform);
        painter_->drawImage(target, img);
        painter_->restore();
    }
    y_ += boxHeight;
}

bool DocumentPainter::code128(const QString& value, double barWidth, double barHeight)
{
    const std::vector<QRectF> bars = BarcodeVectors::code128OrNone(value, barWidth, barHeight);
    if (bars.empty()) return false;
    ensureRoom(barHeight);
    if (painter_) {
        const QPointF origin(area_.left() + (width() - barWidth) / 2, y_);
        for (const QRectF& bar : bars) painter_->fillRect(bar.translated(origin), Qt::black);
    }
    y_ += barHeight;
    return true;
}

void DocumentPainter::qr(const QString& value, double size)
{
    // Built before ensureRoom, so a value that throws leaves the cursor and the page as they were.
    const std::vector<QRectF> cells = BarcodeVectors::qr(value, size);
    ensureRoom(size);
    if (painter_) {
        const QPointF origin(area_.left() + (width() - size) / 2, y_);
        for (const QRectF& cell : cells) painter_->fillRect(cell.translated(origin), Qt::black);
    }
    y_ += size;
}

void DocumentPainter::framed(const std::vector<StackedText>& lines, const FrameStyle& frame)
{
    double inner = 0;
    double innerH = 0;
    for (const StackedText& t : lines) {
        inner = std::max(inner, textWidth(t.text, t.style) + 1);
        innerH += t.gapBefore + textHeight(t.text, t.style, kHugeHeight);
    }
    inner = std::min(inner, width() - 2 * frame.padX - frame.borderWidth);
    const double w = inner + 2 * frame.padX + frame.borderWidth;
    const double h = innerH + 2 * frame.padY + frame.borderWidth;
    ensureRoom(h);
    const double left = area_.left() + (width() - w) / 2;
    if (painter_) {
        // The stroke is centred on its path, so the path is drawn in by half the border to keep
        // the outline inside w by h. An inner width of 50, padding of 6 and border of 2 give w 64,
        // with the path running from 1 to 63.
        const double half = frame.borderWidth / 2;
        QPainterPath path;
        path.addRoundedRect(QRectF(left + half, y_ + half, w - frame.borderWidth, h - frame.borderWidth),
                            frame.radius, frame.radius);
        if (frame.fill) painter_->fillPath(path, *frame.fill);
        painter_->save();
        painter_->setRenderHint(QPainter::Antialiasing);
        painter_->setPen(QPen(frame.border, frame.borderWidth));
        painter_->setBrush(Qt::NoBrush);
        painter_->drawPath(path);
        painter_->restore();
    }
    double ty = y_ + frame.padY + frame.borderWidth / 2;
    for (const StackedText& t : lines) {
        ty += t.gapBefore;
        const double th = textHeight(t.text, t.style, kHugeHeight);
        // Starting at padX and adding one border width keeps this box centred in the frame: from 6
        // to 58 in a frame of 64.
        drawText(QRectF(left + frame.padX, ty, inner + frame.borderWidth, th), t.text, t.style, Qt::AlignHCenter);
        ty += th;
    }
    y_ += h;
}

}  // namespace orvo
