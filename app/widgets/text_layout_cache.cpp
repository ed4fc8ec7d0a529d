#include "app/widgets/text_layout_cache.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace orvo {

namespace {

constexpr int kMaxTexts = 4000;

bool decorated(const QFont& font) { return font.underline() || font.strikeOut() || font.overline(); }

// A laid-out text is shaped without its lines: drawStaticText lays its own
// lines from the unmoved draw point, off the letters in a translated painter
// (every widget painting into its window's backing store).
QFont undecorated(QFont font)
{
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setOverline(false);
    return font;
}

// The lines drawText would lay under, over and through a text of `width` at `topLeft`.
void drawDecoration(QPainter* painter, const QFont& font, const QPointF& topLeft, qreal width)
{
    const QFontMetricsF metrics(font);
    const qreal baseline = topLeft.y() + metrics.ascent();
    const qreal thickness = std::max<qreal>(1.0, metrics.lineWidth());
    QList<qreal> ys;
    if (font.underline()) ys << baseline + metrics.underlinePos();
    if (font.overline()) ys << baseline - metrics.overlinePos();
    if (font.strikeOut()) ys << baseline - metrics.strikeOutPos();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const qreal y : ys) painter->fillRect(QRectF(topLeft.x(), y - thickness / 2.0, width, thickness), painter->pen().brush());
    painter->restore();
}

}  // namespace

const TextLayoutCache::Text& TextLayoutCache::laidOut(QPainter* painter, const QString& text, int width)
{
    const QFont font = undecorated(painter->font());
    const Qt::LayoutDirection direction = painter->layoutDirection();
    const QString key = font.key() + QLatin1Char(direction == Qt::RightToLeft ? 'r' : 'l') +
                        QString::number(width) + QLatin1Char('/') + text;
    auto it = texts_.find(key);
    if (it != texts_.end()) return *it;
    if (texts_.size() > kMaxTexts) texts_.clear();
    const QFontMetrics metrics(font, painter->device());
    // Most texts fit: eliding them shaped them once more for nothing. The
    // advance is rounded, so one that reaches the width is elided as before.
    const int advance = metrics.horizontalAdvance(text);
    const bool fits = advance < width && !text.contains(QChar(0x9c));  // no length variants
    Text t{QStaticText(width > 0 && !fits ? metrics.elidedText(text, Qt::ElideRight, width) : text), advance};
    t.text.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    t.text.setTextOption(option);
    t.text.prepare(painter->transform(), font);
    return *texts_.insert(key, std::move(t));
}

void TextLayoutCache::draw(QPainter* painter, const QRect& r, const QStaticText& t, Qt::Alignment horizontal)
{
    // As drawText: left and right follow the painter's direction unless absolute.
    const Qt::Alignment visual = QStyle::visualAlignment(painter->layoutDirection(), horizontal);
    const qreal width = t.size().width();
    qreal x = r.left();
    if (visual & Qt::AlignRight) x = r.left() + r.width() - width;
    else if (visual & Qt::AlignHCenter) x = r.left() + (r.width() - width) / 2.0;
    const QFont font = painter->font();
    const QPointF topLeft(x, r.top() + (r.height() - QFontMetricsF(font).height()) / 2.0);
    if (!decorated(font)) {
        painter->drawStaticText(topLeft, t);
        return;
    }
    painter->setFont(undecorated(font));
    painter->drawStaticText(topLeft, t);
    painter->setFont(font);
    drawDecoration(painter, font, topLeft, width);
}

}  // namespace orvo
