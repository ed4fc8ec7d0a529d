#include "app/widgets/text_layout_cache.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace orvo {

namespace {

constexpr int kMaxTexts = 4000;

}  // namespace

const TextLayoutCache::Text& TextLayoutCache::laidOut(QPainter* painter, const QString& text, int width)
{
    const QFont& font = painter->font();
    const Qt::LayoutDirection direction = painter->layoutDirection();
    const QString key = font.key() + QLatin1Char(direction == Qt::RightToLeft ? 'r' : 'l') +
                        QString::number(width) + QLatin1Char('/') + text;
    auto it = texts_.find(key);
    if (it != texts_.end()) return *it;
    if (texts_.size() > kMaxTexts) texts_.clear();
    const QFontMetrics metrics = painter->fontMetrics();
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
    const qreal y = r.top() + (r.height() - QFontMetricsF(painter->font()).height()) / 2.0;
    painter->drawStaticText(QPointF(x, y), t);
}

}  // namespace orvo
