#include "app/features/pos/widgets/product_card.h"

#include "app/features/pos/widgets/product_grid_model.h"
#include "app/features/pos/widgets/till_text.h"
#include "app/l10n/bidi_text.h"
#include "app/models/product.h"
#include "app/services/money/pos_display_settings.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace orvo {

ProductTileGeometry ProductTileGeometry::forWidth(double width, bool overlayStyle)
{
    ProductTileGeometry g;
    g.compact = width < 600;
    const double minimum = g.compact ? 100 : 110;
    g.columns = std::max(1, static_cast<int>(std::floor((width + kGap) / (minimum + kGap))));
    const double tileWidth = (width - kGap * (g.columns - 1)) / g.columns;
    const double extra = overlayStyle ? 0 : (g.compact ? 56 : 64);
    g.tile = QSizeF(tileWidth, tileWidth + extra);
    return g;
}

QRectF ProductTileGeometry::tileRect(int row) const
{
    const int column = row % columns;
    const int line = row / columns;
    return QRectF(column * (tile.width() + kGap), line * rowPitch(), tile.width(), tile.height());
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

namespace {

// Text cut to `maxLines` lines of `width`, the last one elided.
void drawWrapped(QPainter* painter, const QRectF& box, const QString& text, const QFont& font, int maxLines,
                 Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(box.width());
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        if (lines.size() == maxLines && line.textStart() + line.textLength() < text.size()) {
            lines.last() = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, box.width());
        }
    }
    layout.endLayout();
    const double height = lines.size() * metrics.lineSpacing();
    double y = box.top();
    if (alignment & Qt::AlignVCenter) y = box.top() + (box.height() - height) / 2;
    painter->setFont(font);
    for (const QString& line : lines) {
        painter->drawText(QRectF(box.left(), y, box.width(), metrics.lineSpacing()),
                          int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), line);
        y += metrics.lineSpacing();
    }
}

QFont fontOf(double pixelSize, int weight)
{
    QFont font;
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

void drawStockStrip(QPainter* painter, const QRectF& strip, const QString& text, const QFont& font)
{
    painter->fillRect(strip, QColor(0, 0, 0, 150));
    painter->setPen(Qt::white);
    painter->setFont(font);
    painter->drawText(strip, Qt::AlignCenter, tillText("Stock: ", "المخزون: ") + figureInLine(text, tillIsArabic()));
}

void drawCover(QPainter* painter, const QRectF& target, const QPixmap& image)
{
    const QSizeF scaled = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF source((scaled.width() - target.width()) / 2 * image.width() / scaled.width(),
                        (scaled.height() - target.height()) / 2 * image.height() / scaled.height(),
                        target.width() * image.width() / scaled.width(),
                        target.height() * image.height() / scaled.height());
    painter->drawPixmap(target, image, source);
}

}  // namespace

ProductCardDelegate::ProductCardDelegate(ProductImageCache* images, QObject* parent)
    : QStyledItemDelegate(parent), images_(images)
{
}

QRectF ProductCardDelegate::editButtonRect(const QRectF& tile, bool compact)
{
    const double side = compact ? 20 : 24;
    return QRectF(tile.right() - side - 4, tile.top() + 4, side, side);
}

QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {110, 174};
}

void ProductCardDelegate::paintSpinner(QPainter* painter, const QRectF& rect) const
{
    const ThemeData& theme = AppTheme::current();
    const double side = 28;
    const QRectF ring(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter->setPen(QPen(theme.scheme.primary, 3, Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    painter->drawArc(ring, 90 * 16, -270 * 16);
}

void ProductCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF tile = QRectF(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(ProductGridModel::SpinnerRole).toBool()) {
        paintSpinner(painter, tile);
        painter->restore();
        return;
    }
    const auto* product = static_cast<const Product*>(index.data(ProductGridModel::ProductRole).value<const void*>());
    if (!product) {
        painter->restore();
        return;
    }
    const ThemeData& theme = AppTheme::current();
    const bool compact = compact_;
    const bool hovered = index.row() == hoveredRow_;
    const bool overlayStyle = PosDisplaySettings::productTileStyle == QLatin1String("overlay");
    const bool showPrice = PosDisplaySettings::showPriceInGrid;
    const bool showStock = PosDisplaySettings::showStockInGrid;
    const QString price = index.data(ProductGridModel::PriceTextRole).toString();
    const QString stock = index.data(ProductGridModel::StockTextRole).toString();
    const int quantity = index.data(ProductGridModel::CartQuantityRole).toInt();
    const QPixmap image = images_ ? images_->image(product->id, product->image) : QPixmap();
    const QColor accent = theme.scheme.secondary;
    const double radius = 10;

    QPainterPath outline;
    outline.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->fillPath(outline, theme.cardColor);
    painter->setClipPath(outline);

    const QFont nameFont = fontOf(compact ? 12 : 13, 600);
    const QFont priceFont = fontOf(compact ? 13 : 14, 700);
    const QFont stockFont = fontOf(11, 500);
    const double pad = 6;
    if (!image.isNull() && overlayStyle) {
        drawCover(painter, tile, image);
        QLinearGradient shade(tile.bottomLeft(), QPointF(tile.left(), tile.top() + tile.height() * 0.35));
        QColor dark = theme.scheme.primary.darker(250);
        dark.setAlphaF(0.88);
        shade.setColorAt(0, dark);
        shade.setColorAt(1, Qt::transparent);
        painter->fillRect(tile, shade);
        painter->setPen(Qt::white);
        const double priceHeight = showPrice ? QFontMetricsF(priceFont).lineSpacing() : 0;
        const double nameHeight = 2 * QFontMetricsF(nameFont).lineSpacing();
        const QRectF nameBox(tile.left() + pad, tile.bottom() - pad - priceHeight - nameHeight, tile.width() - 2 * pad,
                             nameHeight);
        drawWrapped(painter, nameBox, product->name, nameFont, 2, Qt::AlignLeft | Qt::AlignBottom);
        if (showPrice) {
            painter->setFont(priceFont);
            painter->drawText(QRectF(nameBox.left(), nameBox.bottom(), nameBox.width(), priceHeight),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetricsF(priceFont).elidedText(price, Qt::ElideRight, nameBox.width()));
        }
        if (showStock) {
            const QString chip = tillText("Stock: ", "المخزون: ") + figureInLine(stock, tillIsArabic());
            const double w = QFontMetricsF(stockFont).horizontalAdvance(chip) + 12;
            const QRectF chipRect(tile.right() - w - 6, tile.top() + 6, w, 20);
            QPainterPath chipPath;
            chipPath.addRoundedRect(chipRect, 10, 10);
            painter->fillPath(chipPath, QColor(0, 0, 0, 150));
            painter->setFont(stockFont);
            painter->drawText(chipRect, Qt::AlignCenter, chip);
        }
    } else if (!image.isNull()) {
        const QRectF picture(tile.left(), tile.top(), tile.width(), tile.width());
        drawCover(painter, picture, image);
        if (showStock) drawStockStrip(painter, QRectF(picture.left(), picture.bottom() - 20, picture.width(), 20), stock,
                                      stockFont);
        const QRectF text(tile.left() + pad, picture.bottom() + 4, tile.width() - 2 * pad, tile.bottom() - picture.bottom() - 8);
        painter->setPen(theme.scheme.onSurface);
        drawWrapped(painter, text, product->name, nameFont, 2, Qt::AlignLeft | Qt::AlignTop);
        if (showPrice) {
            painter->setPen(accent);
            painter->setFont(priceFont);
            painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                              QFontMetricsF(priceFont).elidedText(price, Qt::ElideRight, text.width()));
        }
    } else {
        // Text tile: the name centred, then the stock strip and the price.
        const double priceHeight = showPrice ? QFontMetricsF(priceFont).lineSpacing() + 6 : 0;
        const double stripHeight = showStock ? 20 : 0;
        const QRectF nameBox(tile.left() + pad, tile.top() + pad, tile.width() - 2 * pad,
                             tile.height() - 2 * pad - priceHeight - stripHeight);
        painter->setPen(theme.scheme.onSurface);
        drawWrapped(painter, nameBox, product->name, nameFont, compact ? 6 : 8, Qt::AlignHCenter | Qt::AlignVCenter);
        if (showStock) drawStockStrip(painter, QRectF(tile.left(), nameBox.bottom() + pad, tile.width(), stripHeight),
                                      stock, stockFont);
        if (showPrice) {
            painter->setPen(accent);
            painter->setFont(priceFont);
            painter->drawText(QRectF(tile.left() + pad, tile.bottom() - priceHeight, tile.width() - 2 * pad, priceHeight),
                              Qt::AlignCenter, QFontMetricsF(priceFont).elidedText(price, Qt::ElideRight, nameBox.width()));
        }
    }
    painter->setClipping(false);

    if (quantity > 0) {
        const double side = compact ? 20 : 24;
        const QString text = QString::number(quantity);
        const QFont badgeFont = fontOf(compact ? 11 : 12, 700);
        const double w = std::max(side, QFontMetricsF(badgeFont).horizontalAdvance(text) + 10);
        const QRectF badge(tile.left() + 4, tile.top() + 4, w, side);
        QPainterPath path;
        path.addRoundedRect(badge, side / 2, side / 2);
        painter->fillPath(path, accent);
        painter->setPen(theme.scheme.onSecondary);
        painter->setFont(badgeFont);
        painter->drawText(badge, Qt::AlignCenter, text);
    }
    if (hovered) {
        const QRectF button = editButtonRect(tile, compact);
        painter->setPen(Qt::NoPen);
        painter->setBrush(editHovered_ ? theme.scheme.primary : QColor(0, 0, 0, 120));
        painter->drawEllipse(button);
        // The pencil of the icon font, white on the round button.
        const int iconSide = qRound(button.width() * 0.65);
        const QPixmap pencil =
            MaterialIcons::pixmap(0xe3c9, Qt::white, iconSide, painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
        painter->drawPixmap(QRectF(button.center().x() - iconSide / 2.0, button.center().y() - iconSide / 2.0, iconSide, iconSide),
                            pencil, QRectF(pencil.rect()));
    }
    painter->setPen(QPen(hovered ? theme.scheme.primary : theme.colors.border, hovered ? 2 : 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline);
    painter->restore();
}

}  // namespace orvo

#include "moc_product_card.cpp"
