/*
 * Works out the product grid's tile sizes and paints the tiles. paint() reads the model's roles
 * and the display settings into a TileContent, then hands it to one of three painters: overlay or
 * picture when there is an image, text when there is none. The quantity badge, edit button and
 * border go on top afterwards. The hovered row and the compact flag are not found out here: the
 * view must set them through setHover() and setCompact(). ProductTileGeometry and editButtonRect()
 * are also what the view tests the pointer against, so a change to them moves both the picture and
 * the hit area.
 */
#include "app/features/pos/widgets/product_card.h"

#include "app/features/pos/widgets/product_grid_model.h"
#include "app/widgets/till_text.h"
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

// Fits as many columns as the minimum tile width allows, then widens the tiles to use up the rest.
// At 700 pixels: floor(708 / 118) = 6 columns, (700 - 40) / 6 = 110 wide, 174 high without the
// overlay style. At 400 the grid is compact: floor(408 / 108) = 3 columns of 128, 184 high.
ProductTileGeometry ProductTileGeometry::forWidth(double width, bool overlayStyle)
{
    ProductTileGeometry g;
    g.compact = width < 600;
    const double minimum = g.compact ? 100 : 110;
    // One gap is added to the width because the last column has none after it. The minimum of one
    // column keeps the divisions by columns here and in tileRect() valid for a very narrow or zero
    // width.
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
        // Only the last allowed line is elided, and only if text remains after it. It is cut again
        // from its own start to the end of the text, so the ellipsis stands for the words that did
        // not fit.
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
    const auto label = ProductCardDelegate::stockLabel(text, font, strip.width() - 4);
    painter->setFont(label.font);
    painter->drawText(strip, Qt::AlignCenter, label.text);
}

// Fills the target without distortion by cropping the side that is too long. A 400 by 200 image on
// a 100 by 100 target scales to 200 by 100, so the source is the middle 200 by 200, from x = 100.
// The image must not be null, as its scaled size is a divisor; paint() checks that first.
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

ProductCardDelegate::StockLabel ProductCardDelegate::stockLabel(const QString& figure, const QFont& font, double width)
{
    const QString number = figureInLine(figure, tillIsArabic());
    const QString full = tillText("Stock: ", "المخزون: ") + number;
    QFont f = font;
    const auto fits = [&](const QString& text) { return QFontMetricsF(f).horizontalAdvance(text) <= width; };
    while (!fits(full) && f.pixelSize() > 8) f.setPixelSize(f.pixelSize() - 1);
    if (fits(full)) return {full, f};
    // The figure alone starts again from the full size, since it may fit there. At 8 pixels it is
    // returned even if still too wide. The font must be sized in pixels: for one set in points
    // pixelSize() is -1 and neither loop shrinks it.
    f = font;
    while (!fits(number) && f.pixelSize() > 8) f.setPixelSize(f.pixelSize() - 1);
    return {number, f};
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
    // Qt counts arcs in sixteenths of a degree: this one starts at twelve o'clock and runs 270
    // degrees clockwise, as the span is negative.
    painter->drawArc(ring, 90 * 16, -270 * 16);
}

namespace {

// What one product tile shows, read once from the model and the settings.
struct TileContent {
    const Product* product = nullptr;
    QString price;
    QString stock;
    QPixmap image;
    bool showPrice = false;
    bool showStock = false;
    bool compact = false;
    QFont nameFont;
    QFont priceFont;
    QFont stockFont;
};

constexpr double kTilePad = 6;

// The picture over the whole tile, the name and price on a shade at its foot.
void paintOverlayTile(QPainter* painter, const QRectF& tile, const TileContent& c)
{
    const ThemeData& theme = AppTheme::current();
    drawCover(painter, tile, c.image);
    // The gradient runs from the foot up to a point 35 percent below the top edge; above that it
    // stays transparent and the picture shows unshaded.
    QLinearGradient shade(tile.bottomLeft(), QPointF(tile.left(), tile.top() + tile.height() * 0.35));
    QColor dark = theme.scheme.primary.darker(250);
    dark.setAlphaF(0.88);
    shade.setColorAt(0, dark);
    shade.setColorAt(1, Qt::transparent);
    painter->fillRect(tile, shade);
    painter->setPen(Qt::white);
    const double priceHeight = c.showPrice ? QFontMetricsF(c.priceFont).lineSpacing() : 0;
    const double nameHeight = 2 * QFontMetricsF(c.nameFont).lineSpacing();
    const QRectF nameBox(tile.left() + kTilePad, tile.bottom() - kTilePad - priceHeight - nameHeight,
                         tile.width() - 2 * kTilePad, nameHeight);
    drawWrapped(painter, nameBox, c.product->name, c.nameFont, 2, Qt::AlignLeft | Qt::AlignBottom);
    if (c.showPrice) {
        painter->setFont(c.priceFont);
        painter->drawText(QRectF(nameBox.left(), nameBox.bottom(), nameBox.width(), priceHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(c.priceFont).elidedText(c.price, Qt::ElideRight, nameBox.width()));
    }
    if (c.showStock) {
        // The chip grows from the tile's corner, never past its other edge.
        const auto chip = ProductCardDelegate::stockLabel(c.stock, c.stockFont, tile.width() - 24);
        // On a 110 pixel tile a text that fits has 86 at most, so the chip is 98 wide at most and
        // keeps 6 pixels free on either side.
        const double w = QFontMetricsF(chip.font).horizontalAdvance(chip.text) + 12;
        const QRectF chipRect(tile.right() - w - 6, tile.top() + 6, w, 20);
        QPainterPath chipPath;
        chipPath.addRoundedRect(chipRect, 10, 10);
        painter->fillPath(chipPath, QColor(0, 0, 0, 150));
        painter->setFont(chip.font);
        painter->drawText(chipRect, Qt::AlignCenter, chip.text);
    }
}

// A square picture on top, the name and price below it.
void paintPictureTile(QPainter* painter, const QRectF& tile, const TileContent& c)
{
    const ThemeData& theme = AppTheme::current();
    const QRectF picture(tile.left(), tile.top(), tile.width(), tile.width());
    drawCover(painter, picture, c.image);
    if (c.showStock)
        drawStockStrip(painter, QRectF(picture.left(), picture.bottom() - 20, picture.width(), 20), c.stock,
                       c.stockFont);
    // Name and price share this box, the name from its top and the price at its foot. With the 64
    // pixels forWidth() adds below the picture it is 56 high.
    const QRectF text(tile.left() + kTilePad, picture.bottom() + 4, tile.width() - 2 * kTilePad,
                      tile.bottom() - picture.bottom() - 8);
    painter->setPen(theme.scheme.onSurface);
    drawWrapped(painter, text, c.product->name, c.nameFont, 2, Qt::AlignLeft | Qt::AlignTop);
    if (c.showPrice) {
        painter->setPen(theme.scheme.secondary);
        painter->setFont(c.priceFont);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                          QFontMetricsF(c.priceFont).elidedText(c.price, Qt::ElideRight, text.width()));
    }
}

// Text tile: the name centred, then the stock strip and the price.
void paintTextTile(QPainter* painter, const QRectF& tile, const TileContent& c)
{
    const ThemeData& theme = AppTheme::current();
    const double priceHeight = c.showPrice ? QFontMetricsF(c.priceFont).lineSpacing() + 6 : 0;
    const double stripHeight = c.showStock ? 20 : 0;
    // The name gets what the strip and the price leave. The strip then starts one pad under this
    // box, which puts its lower edge exactly on the top of the price area.
    const QRectF nameBox(tile.left() + kTilePad, tile.top() + kTilePad, tile.width() - 2 * kTilePad,
                         tile.height() - 2 * kTilePad - priceHeight - stripHeight);
    painter->setPen(theme.scheme.onSurface);
    drawWrapped(painter, nameBox, c.product->name, c.nameFont, c.compact ? 6 : 8, Qt::AlignHCenter | Qt::AlignVCenter);
    if (c.showStock)
        drawStockStrip(painter, QRectF(tile.left(), nameBox.bottom() + kTilePad, tile.width(), stripHeight), c.stock,
                       c.stockFont);
    if (c.showPrice) {
        painter->setPen(theme.scheme.secondary);
        painter->setFont(c.priceFont);
        painter->drawText(
            QRectF(tile.left() + kTilePad, tile.bottom() - priceHeight, tile.width() - 2 * kTilePad, priceHeight),
            Qt::AlignCenter, QFontMetricsF(c.priceFont).elidedText(c.price, Qt::ElideRight, nameBox.width()));
    }
}

// How many of the product the cart holds, at the tile's top-left corner.
void paintQuantityBadge(QPainter* painter, const QRectF& tile, int quantity, bool compact)
{
    const ThemeData& theme = AppTheme::current();
    const double side = compact ? 20 : 24;
    const QString text = QString::number(quantity);
    const QFont badgeFont = fontOf(compact ? 11 : 12, 700);
    const double w = std::max(side, QFontMetricsF(badgeFont).horizontalAdvance(text) + 10);
    const QRectF badge(tile.left() + 4, tile.top() + 4, w, side);
    QPainterPath path;
    path.addRoundedRect(badge, side / 2, side / 2);
    painter->fillPath(path, theme.scheme.secondary);
    painter->setPen(theme.scheme.onSecondary);
    painter->setFont(badgeFont);
    painter->drawText(badge, Qt::AlignCenter, text);
}

// The pencil of the icon font, white on the round button.
void paintEditButton(QPainter* painter, const QRectF& button, bool buttonHovered)
{
    const ThemeData& theme = AppTheme::current();
    painter->setPen(Qt::NoPen);
    painter->setBrush(buttonHovered ? theme.scheme.primary : QColor(0, 0, 0, 120));
    painter->drawEllipse(button);
    const int iconSide = qRound(button.width() * 0.65);
    // The pixmap is made for the device's pixel ratio, so its full pixel rectangle is drawn into
    // the logical square and stays sharp on dense screens.
    const QPixmap pencil =
        MaterialIcons::pixmap(0xe3c9, Qt::white, iconSide, painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
    painter->drawPixmap(QRectF(button.center().x() - iconSide / 2.0, button.center().y() - iconSide / 2.0, iconSide, iconSide),
                        pencil, QRectF(pencil.rect()));
}

}  // namespace

void ProductCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF tile = QRectF(option.rect);
    // Each way out below must restore what is saved here, or the pen, clip and font would leak
    // into the next tile: the view paints them all with one painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(ProductGridModel::SpinnerRole).toBool()) {
        paintSpinner(painter, tile);
        painter->restore();
        return;
    }
    TileContent c;
    // The role carries an untyped pointer, so the model must store the address of a Product in it;
    // the compiler cannot check this cast.
    c.product = static_cast<const Product*>(index.data(ProductGridModel::ProductRole).value<const void*>());
    if (!c.product) {
        painter->restore();
        return;
    }
    const ThemeData& theme = AppTheme::current();
    const bool hovered = index.row() == hoveredRow_;
    const bool overlayStyle = PosDisplaySettings::productTileStyle == QLatin1String("overlay");
    c.compact = compact_;
    c.showPrice = PosDisplaySettings::showPriceInGrid;
    c.showStock = PosDisplaySettings::showStockInGrid;
    // Isolated as the stock is: "403,000 LBP" had its code before the digits in Arabic.
    c.price = figureInLine(index.data(ProductGridModel::PriceTextRole).toString(), tillIsArabic());
    c.stock = index.data(ProductGridModel::StockTextRole).toString();
    const int quantity = index.data(ProductGridModel::CartQuantityRole).toInt();
    // Without a cache, or while it gives back a null pixmap, the tile is drawn as text.
    c.image = images_ ? images_->image(c.product->id, c.product->image) : QPixmap();
    const double radius = 10;

    QPainterPath outline;
    // The half-pixel inset puts a one-pixel border on whole pixels, where antialiasing does not
    // blur it.
    outline.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->fillPath(outline, theme.cardColor);
    // Cuts the picture and the stock strip to the rounded corners. The clip is lifted before the
    // border is drawn, because half of the border's width lies outside the outline and would be
    // cut away.
    painter->setClipPath(outline);
    c.nameFont = fontOf(c.compact ? 12 : 13, 600);
    c.priceFont = fontOf(c.compact ? 13 : 14, 700);
    c.stockFont = fontOf(11, 500);
    if (!c.image.isNull() && overlayStyle) paintOverlayTile(painter, tile, c);
    else if (!c.image.isNull()) paintPictureTile(painter, tile, c);
    else paintTextTile(painter, tile, c);
    painter->setClipping(false);

    if (quantity > 0) paintQuantityBadge(painter, tile, quantity, c.compact);
    // Drawn after the stock chip, which sits in the same corner of an overlay tile and is covered
    // while the pointer is on the tile.
    if (hovered) paintEditButton(painter, editButtonRect(tile, c.compact), editHovered_);
    painter->setPen(QPen(hovered ? theme.scheme.primary : theme.colors.border, hovered ? 2 : 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline);
    painter->restore();
}

}  // namespace orvo

#include "moc_product_card.cpp"
