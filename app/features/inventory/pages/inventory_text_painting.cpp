// Texts and glyphs of the inventory's cards and rows, drawn from laid-out
// texts kept while they show.
#include "app/features/inventory/pages/inventory_card_delegate_parts.h"

#include "app/features/inventory/pages/cache_key.h"
#include "app/widgets/material_icons.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace orvo::inventory_paint {

namespace {

// Laid-out texts of the cards and rows, kept while they show: a repaint or a
// scroll step draws them again without eliding, wrapping and shaping them.
struct LaidText {
    QStaticText text;
    QSizeF size;
};

// As wide as a measure of a line's whole text is laid out.
constexpr double kMeasureWidth = 10000;

LaidText& laidText(const QFont& font, const QString& text, double width, int maxLines, Qt::Alignment align)
{
    static QCache<QString, LaidText> cache(6000);
    const QString key =
        ((CacheKey(32 + text.size()) << font.pixelSize() << int(font.weight())).add(width, 1) << maxLines << int(align) << text)
            .take();
    if (LaidText* found = cache.object(key)) return *found;
    auto* laid = new LaidText;
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    // Each text reads in its own direction, whichever way the card is laid
    // out: a Latin name's "…" at its right end, a price that is only "$…" and
    // signs left to right.
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    const auto layOut = [&](const QString& shown) {
        laid->text.setText(shown);
        laid->text.setTextFormat(Qt::PlainText);
        laid->text.setTextOption(option);
        laid->text.prepare(QTransform(), font);
        laid->size = laid->text.size();
    };
    const auto keep = [&]() -> LaidText& {
        cache.insert(key, laid);
        return *cache.object(key);
    };
    if (maxLines <= 1) {
        option.setWrapMode(QTextOption::NoWrap);
        // A line that fits is its whole text, laid out once for every width it
        // fits: the eliding shaped it once more to measure it, and the price
        // badge's measure twice again. Compared in 64ths of a pixel, as the
        // eliding compares; a line within one of the width, or ending in a
        // space (not in the laid-out width), is left to the eliding.
        if (!text.isEmpty() && !text.back().isSpace()) {
            if (width < kMeasureWidth) {
                const LaidText& whole = laidText(font, text, kMeasureWidth, 1, align);
                if (whole.size.width() * 64 + 1 < width * 64) {
                    *laid = whole;
                    return keep();
                }
            } else {
                layOut(text);
                if (laid->size.width() * 64 + 1 < width * 64) return keep();
            }
        }
        layOut(QFontMetricsF(font).elidedText(text, Qt::ElideRight, width));
        return keep();
    }
    laid->text.setTextWidth(width);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // More lines than allowed: the last one shown ends in "…" instead of the
    // rest being cut off at the box's edges.
    QTextLayout wrapped(text, font);
    wrapped.setTextOption(option);
    wrapped.beginLayout();
    for (QTextLine line = wrapped.createLine(); line.isValid(); line = wrapped.createLine()) line.setLineWidth(width);
    wrapped.endLayout();
    if (wrapped.lineCount() <= maxLines) {
        layOut(text);
        return keep();
    }
    QString shown;
    for (int i = 0; i < maxLines - 1; ++i) {
        const QTextLine line = wrapped.lineAt(i);
        shown += text.mid(line.textStart(), line.textLength()).trimmed() + QChar(QChar::LineSeparator);
    }
    const QString rest = text.mid(wrapped.lineAt(maxLines - 1).textStart()).trimmed();
    shown += QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
    layOut(shown);
    return keep();
}

}  // namespace

double textWidth(const QFont& font, const QString& text)
{
    return laidText(font, text, kMeasureWidth, 1, Qt::AlignLeft).size.width();
}

namespace {

// Only whole lines: as many of `maxLines` as the box is high, at least one.
int linesThatFit(const QFont& font, const QRectF& box, int maxLines)
{
    if (maxLines <= 1) return maxLines;
    return std::clamp(static_cast<int>((box.height() + 0.5) / QFontMetricsF(font).lineSpacing()), 1, maxLines);
}

}  // namespace

QString shownText(const QFont& font, const QString& text, const QRectF& box, int maxLines)
{
    return laidText(font, text, box.width(), linesThatFit(font, box, maxLines), Qt::AlignLeft).text.text();
}

void drawText(QPainter* p, const QRectF& box, const QString& text, const QColor& color, int size, int weight,
              Qt::Alignment align, int maxLines)
{
    QFont font = p->font();
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    maxLines = linesThatFit(font, box, maxLines);
    const LaidText& laid = laidText(font, text, box.width(), maxLines, align);
    p->save();
    p->setFont(font);
    p->setPen(color);
    if (maxLines <= 1) {
        double x = box.left();
        if (align & Qt::AlignRight) x = box.right() - laid.size.width();
        else if (align & Qt::AlignHCenter) x = box.center().x() - laid.size.width() / 2;
        const double y = align & Qt::AlignBottom ? box.bottom() - laid.size.height()
                                                 : box.center().y() - laid.size.height() / 2;
        p->drawStaticText(QPointF(x, y), laid.text);
    } else {
        // Centred on the box (or standing on its bottom), at most `maxLines` lines.
        const double lines = QFontMetricsF(font).lineSpacing() * maxLines;
        QRectF bounded = box;
        bounded.setHeight(std::min(box.height(), lines));
        bounded.moveCenter(box.center());
        if (align & Qt::AlignBottom) bounded.moveBottom(box.bottom());
        if (laid.size.height() > bounded.height()) p->setClipRect(bounded, Qt::IntersectClip);
        const double y = align & Qt::AlignBottom ? bounded.bottom() - laid.size.height()
                                                 : bounded.center().y() - laid.size.height() / 2;
        p->drawStaticText(QPointF(bounded.left(), y), laid.text);
    }
    p->restore();
}

void drawIcon(QPainter* p, char16_t code, const QColor& color, const QRectF& box)
{
    QFont font(QString::fromLatin1(MaterialIcons::kFamily));
    font.setPixelSize(static_cast<int>(std::min(box.width(), box.height())));
    // Never elided: the glyph is as wide as the box.
    const LaidText& laid = laidText(font, QString(QChar(code)), kMeasureWidth, 1, Qt::AlignLeft);
    p->save();
    p->setFont(font);
    p->setPen(color);
    p->drawStaticText(box.center() - QPointF(laid.size.width() / 2, laid.size.height() / 2), laid.text);
    p->restore();
}

}  // namespace orvo::inventory_paint
