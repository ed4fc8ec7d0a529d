/*
 * Measuring and painting a card both start from layoutCard(), which stacks title, description and
 * picture from the top, so heightFor() and paint() agree for the same preview, width and style. No
 * layout is kept between calls; paint() computes it again. A missing text has a null layout and a
 * missing picture a pictureTop of -1, and neither takes height or spacing. Height 0 means there is
 * no card.
 */
#include "chat/link_preview/link_preview_card_painter.h"

#include "chat/link_preview/preview_picture_decoder.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace orvo::chat {

namespace {

constexpr int kMaxLines = 2;

struct TextBlock {
    std::unique_ptr<QTextLayout> layout;
    int height = 0;
};

QFont titleFont(const QFont& font)
{
    QFont title = font;
    title.setWeight(QFont::DemiBold);
    return title;
}

std::unique_ptr<QTextLayout> newLayout(const QString& text, const QFont& font)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Each text reads in its own direction; the leading alignment follows it.
    const bool rightToLeft = text.isRightToLeft();
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Absolute: a plain left alignment kept an Arabic title at the left edge.
    option.setAlignment(Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    return layout;
}

// Lays out up to kMaxLines lines; false when the text goes on past them.
bool layLines(QTextLayout& layout, int width, int& height)
{
    const int length = int(layout.text().size());
    qreal y = 0;
    bool fits = true;
    layout.beginLayout();
    for (int count = 0; count < kMaxLines; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // True once this line reaches the text's end. With 50 characters in lines of 20, the
        // second line ends at 40, so the loop stops with fits false.
        fits = line.textStart() + line.textLength() >= length;
        if (fits)
            break;
    }
    layout.endLayout();
    height = int(std::ceil(y));
    return fits;
}

TextBlock layoutText(const QString& text, const QFont& font, int width)
{
    TextBlock block;
    if (text.isEmpty() || width <= 0)
        return block;
    block.layout = newLayout(text, font);
    if (layLines(*block.layout, width, block.height))
        return block;
    // The last line keeps what fits of the rest, ending in an ellipsis.
    const int lastStart = block.layout->lineAt(kMaxLines - 1).textStart();
    const QString rest = QFontMetricsF(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
    // The shortened text needs a fresh layout, and layLines() sets the height anew. If the second
    // line starts at character 20, the first 20 characters stay as they are and only the rest is
    // elided.
    block.layout = newLayout(text.left(lastStart) + rest, font);
    layLines(*block.layout, width, block.height);
    return block;
}

struct CardLayout {
    TextBlock title;
    TextBlock description;
    QRect content;  // relative to the card's top left
    int pictureTop = -1;
    int height = 0;
};

// With a width of 280 and the default style, the content is 280 - 3 - 16 = 261 wide and starts at
// 11, or at 8 when the bar is on the right.
CardLayout layoutCard(const LinkPreview& preview, int width, const LinkPreviewCardStyle& style)
{
    CardLayout card;
    const int contentWidth = width - style.barWidth - 2 * style.padding;
    if (contentWidth <= 0)
        return card;
    const bool barOnLeft = style.direction == Qt::LeftToRight;
    const int left = barOnLeft ? style.barWidth + style.padding : style.padding;
    card.title = layoutText(preview.metadata.title, titleFont(style.font), contentWidth);
    card.description = layoutText(preview.metadata.description, style.font, contentWidth);
    int y = style.padding;
    int blocks = 0;
    for (const TextBlock* block : {&card.title, &card.description}) {
        if (!block->layout)
            continue;
        // Spacing goes only between parts, since blocks is still 0 at the first one. A title 34
        // high and a picture give y = 8 + 34 = 42, pictureTop = 46 and, with the bottom padding, a
        // height of 46 + 140 + 8 = 194.
        y += (blocks++ ? style.spacing : 0) + block->height;
    }
    if (preview.hasPicture()) {
        card.pictureTop = y + (blocks++ ? style.spacing : 0);
        y = card.pictureTop + style.pictureHeight;
    }
    if (blocks == 0)
        return card;
    card.content = QRect(left, style.padding, contentWidth, y - style.padding);
    card.height = y + style.padding;
    return card;
}

// The rounded clip is intersected with the painter's own, so the picture stays inside any area the
// caller has set, and restore() takes the clip off again.
void paintPicture(QPainter& painter, const QRect& target, const QImage& picture, int radius)
{
    QPainterPath clip;
    clip.addRoundedRect(QRectF(target), radius, radius);
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect source = PreviewPictureDecoder::fillRect(picture.size(), target.size());
    painter.drawImage(QRectF(target), picture, QRectF(source));
    painter.restore();
}

QColor faded(QColor color, double opacity)
{
    // Multiplies the alpha the colour already has: text at 0.5 faded by 0.7 ends at 0.35.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

}  // namespace

LinkPreviewCardStyle LinkPreviewCardStyle::forBubble(const QColor& text, const QFont& font,
                                                     Qt::LayoutDirection direction)
{
    LinkPreviewCardStyle style;
    style.textColor = text;
    style.secondaryColor = faded(text, 0.7);
    style.accentColor = faded(text, 0.45);
    style.font = font;
    style.direction = direction;
    return style;
}

int LinkPreviewCardPainter::heightFor(const LinkPreview& preview, int width, const LinkPreviewCardStyle& style)
{
    return layoutCard(preview, width, style).height;
}

void LinkPreviewCardPainter::paint(QPainter& painter, const QRect& rect, const LinkPreview& preview,
                                   const LinkPreviewCardStyle& style)
{
    const CardLayout card = layoutCard(preview, rect.width(), style);
    if (card.height == 0)
        return;
    const QRect cardRect(rect.topLeft(), QSize(rect.width(), card.height));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = style.accentColor;
    // Replaces the accent's alpha instead of scaling it, so the background is equally faint
    // however strong the accent is.
    fill.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(cardRect), style.radius, style.radius);
    // QRect::right() is left + width - 1, hence the + 1: for a card at 0 that is 280 wide, the bar
    // starts at 279 + 1 - 3 = 277.
    const int barX = style.direction == Qt::LeftToRight ? cardRect.left() : cardRect.right() + 1 - style.barWidth;
    painter.setBrush(style.accentColor);
    painter.drawRoundedRect(QRectF(barX, cardRect.top(), style.barWidth, cardRect.height()), 1.5, 1.5);

    const QPoint origin = cardRect.topLeft() + card.content.topLeft();
    int y = 0;
    const std::pair<const TextBlock*, QColor> texts[] = {{&card.title, style.textColor},
                                                         {&card.description, style.secondaryColor}};
    for (const auto& [block, color] : texts) {
        if (!block->layout)
            continue;
        painter.setPen(color);
        block->layout->draw(&painter, QPointF(origin.x(), origin.y() + y));
        // Steps as layoutCard() does; the two must change together, or texts and picture drift
        // apart.
        y += block->height + style.spacing;
    }
    if (card.pictureTop >= 0) {
        // pictureTop counts from the card's top with the padding already in it, unlike y above,
        // which counts from the content's top.
        const QRect target(cardRect.left() + card.content.left(), cardRect.top() + card.pictureTop,
                           card.content.width(), style.pictureHeight);
        paintPicture(painter, target, preview.picture, style.radius);
    }
    painter.restore();
}

}  // namespace orvo::chat
