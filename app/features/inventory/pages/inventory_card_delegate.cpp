#include "app/features/inventory/pages/inventory_card_delegate.h"

#include "app/features/inventory/pages/cache_key.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/l10n/bidi_text.h"
#include "app/features/pos/widgets/product_image_cache.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSet>
#include <QStaticText>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

constexpr double kRowHeight = 52;

bool isMultiSelect(const QModelIndex& index)
{
    return static_cast<const InventoryProductModel*>(index.model())->isMultiSelect();
}

const Product* productOf(const QModelIndex& index)
{
    return static_cast<const Product*>(index.data(InventoryProductModel::ProductRole).value<const void*>());
}

QColor typeColor(ProductType type)
{
    const AppColors& c = AppTheme::current().colors;
    switch (type) {
    case ProductType::service: return c.accentPurple;
    case ProductType::consumable: return c.warning;
    default: return c.info;
    }
}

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
    layOut(text);
    return keep();
}

// The advance of a line of text, from the same cache.
double textWidth(const QFont& font, const QString& text)
{
    return laidText(font, text, kMeasureWidth, 1, Qt::AlignLeft).size.width();
}

void drawText(QPainter* p, const QRectF& box, const QString& text, const QColor& color, int size, int weight,
              Qt::Alignment align, int maxLines = 1)
{
    QFont font = p->font();
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    const LaidText& laid = laidText(font, text, box.width(), maxLines, align);
    p->save();
    p->setFont(font);
    p->setPen(color);
    if (maxLines <= 1) {
        double x = box.left();
        if (align & Qt::AlignRight) x = box.right() - laid.size.width();
        else if (align & Qt::AlignHCenter) x = box.center().x() - laid.size.width() / 2;
        p->drawStaticText(QPointF(x, box.center().y() - laid.size.height() / 2), laid.text);
    } else {
        // Centred on the box, at most `maxLines` lines of it shown.
        const double lines = QFontMetricsF(font).lineSpacing() * maxLines;
        QRectF bounded = box;
        bounded.setHeight(std::min(box.height(), lines));
        bounded.moveCenter(box.center());
        if (laid.size.height() > bounded.height()) p->setClipRect(bounded, Qt::IntersectClip);
        p->drawStaticText(QPointF(bounded.left(), bounded.center().y() - laid.size.height() / 2), laid.text);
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

// A card's frame: its rounded face, the type bar along its bottom and its
// border, as one picture per look (size, colours, border width), so a scroll
// step blits it instead of clipping, filling and stroking a rounded path per card.
struct CardLook {
    double side;
    QColor face, bar, border;
    double borderWidth;
};

QPixmap cardFrame(const CardLook& look, double dpr)
{
    static QHash<QString, QPixmap> frames;
    const QString key = (CacheKey().add(look.side, 2).add(dpr, 3) << look.face.rgba() << look.bar.rgba()
                         << look.border.rgba()).add(look.borderWidth, 3).take();
    if (const auto found = frames.constFind(key); found != frames.cend()) return *found;
    // A window resized step by step makes a look per width: keep only the recent ones.
    if (frames.size() >= 64) frames.clear();
    const int pixels = static_cast<int>(std::ceil(look.side * dpr));
    QPixmap frame(pixels, pixels);
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0, 0, look.side, look.side);
    QPainterPath clip;
    clip.addRoundedRect(card, 12, 12);
    p.setClipPath(clip);
    p.fillRect(card, look.face);
    p.fillRect(QRectF(card.left(), card.bottom() - 3, card.width(), 3), look.bar);
    p.setClipping(false);
    p.setPen(QPen(look.border, look.borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.end();
    frames.insert(key, frame);
    return frame;
}

// Blitted in bands: the raster engine hands a blit of more than about 96
// lines to the GUI thread pool and waits for it, and on a busy machine that
// wait costs more than the blit itself.
void drawFrame(QPainter* p, const QPointF& at, const QPixmap& frame)
{
    constexpr int kBand = 64;
    const double dpr = frame.devicePixelRatio();
    for (int y = 0; y < frame.height(); y += kBand) {
        const int lines = std::min(kBand, frame.height() - y);
        p->drawPixmap(QRectF(at.x(), at.y() + y / dpr, frame.width() / dpr, lines / dpr), frame,
                      QRectF(0, y, frame.width(), lines));
    }
}

// Whole cards of the common look (no picture, not archived), frame and face
// in one picture per product and look: a repaint of the same frame (the
// expose, then a repaint; a hover leaving) blits each card once instead of
// drawing its texts, badge and strip again. About 80 KB a card.
// The colours a card is drawn in: a theme change makes new pictures.
quint64 themeKey()
{
    const ThemeData& theme = AppTheme::current();
    quint64 key = 0;
    for (const QColor& c : {theme.colors.surfaceVariant, theme.colors.accentPurple, theme.colors.warning, theme.colors.info,
                            theme.scheme.onSurface, theme.scheme.surface, theme.scheme.primary})
        key = key * 1000003u ^ c.rgba();
    return key;
}

QCache<QString, QPixmap>& cardPictures()
{
    static QCache<QString, QPixmap> pictures(24 * 1024 * 1024);
    return pictures;
}

}  // namespace

const std::vector<std::pair<ListViewColumn, QString>>& listViewColumns()
{
    static const std::vector<std::pair<ListViewColumn, QString>> kColumns{
        {ListViewColumn::category, QStringLiteral("Category")},   {ListViewColumn::subcategory, QStringLiteral("Subcategory")},
        {ListViewColumn::type, QStringLiteral("Type")},           {ListViewColumn::barcode, QStringLiteral("Barcode")},
        {ListViewColumn::price, QStringLiteral("Price")},         {ListViewColumn::cost, QStringLiteral("Cost")},
        {ListViewColumn::stock, QStringLiteral("Stock")},
    };
    return kColumns;
}

std::vector<ListCell> listCells(double width, double height, const QSet<ListViewColumn>& columns, bool multiSelect)
{
    // Fixed parts first; what is left is shared by weight (name 3, category and subcategory 2).
    struct Slot {
        ListCell::Kind kind;
        ListViewColumn column;
        double fixed;
        int weight;
        double after;
    };
    std::vector<Slot> parts;
    if (multiSelect) parts.push_back({ListCell::selection, {}, 38, 0, 0});
    parts.push_back({ListCell::image, {}, 52, 0, 12});
    parts.push_back({ListCell::name, {}, 0, 3, 0});
    const auto has = [&](ListViewColumn c) { return columns.contains(c); };
    if (has(ListViewColumn::category)) parts.push_back({ListCell::extra, ListViewColumn::category, 0, 2, 0});
    if (has(ListViewColumn::subcategory)) parts.push_back({ListCell::extra, ListViewColumn::subcategory, 0, 2, 0});
    if (has(ListViewColumn::type)) parts.push_back({ListCell::extra, ListViewColumn::type, 80, 0, 0});
    if (has(ListViewColumn::barcode)) parts.push_back({ListCell::extra, ListViewColumn::barcode, 100, 0, 0});
    if (has(ListViewColumn::price)) parts.push_back({ListCell::extra, ListViewColumn::price, 130, 0, 16});
    if (has(ListViewColumn::cost)) parts.push_back({ListCell::extra, ListViewColumn::cost, 130, 0, 16});
    if (has(ListViewColumn::stock)) parts.push_back({ListCell::extra, ListViewColumn::stock, 60, 0, 0});
    parts.back().after += 12;
    parts.push_back({ListCell::restore, {}, 32, 0, 0});
    double fixedTotal = 0;
    int weights = 0;
    for (const Slot& s : parts) {
        fixedTotal += s.fixed + s.after;
        weights += s.weight;
    }
    const double flexible = std::max(0.0, width - fixedTotal);
    std::vector<ListCell> cells;
    double x = 0;
    for (const Slot& s : parts) {
        const double w = s.weight ? flexible * s.weight / weights : s.fixed;
        cells.push_back({s.kind, s.column, QRectF(x, 0, w, height)});
        x += w + s.after;
    }
    return cells;
}

InventoryCardDelegate::InventoryCardDelegate(ProductImageCache* images, QObject* parent)
    : QStyledItemDelegate(parent), images_(images)
{
}

QRectF InventoryCardDelegate::cardRect(const QRect& slot) const
{
    return QRectF(slot.left(), slot.top(), cellWidth_, cellWidth_);
}

QRectF InventoryCardDelegate::restoreRect(const QRectF& item, bool rtl) const
{
    if (mode_ == InventoryViewMode::grid) return QRectF(item.left(), item.bottom() - 30, item.width(), 30);
    const double w = item.width() - 16;
    for (const ListCell& cell : listCells(w, kRowHeight, columns_, false))
        if (cell.kind == ListCell::restore) {
            QRectF box = cell.box.translated(item.left() + 8, item.top());
            if (rtl) box.moveLeft(item.left() + item.right() - box.right());
            return box.adjusted(0, 10, 0, -10);
        }
    return {};
}

QSize InventoryCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return mode_ == InventoryViewMode::grid ? QSize(int(cellWidth_), int(cellWidth_)) : QSize(200, int(kRowHeight));
}

void InventoryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const Product* product = productOf(index);
    const QRectF box = mode_ == InventoryViewMode::grid ? cardRect(option.rect) : QRectF(option.rect);
    if (!product) {
        // The item shown while 50 more are on their way.
        painter->setPen(QPen(AppTheme::current().scheme.primary, 3));
        const QRectF ring(box.center().x() - 12, box.center().y() - 12, 24, 24);
        painter->drawArc(ring, 90 * 16, 270 * 16);
    } else if (mode_ == InventoryViewMode::grid) {
        paintCard(painter, box, index, *product, option.direction == Qt::RightToLeft);
    } else {
        paintRow(painter, box, index, *product, option.direction == Qt::RightToLeft);
    }
    painter->restore();
}

void InventoryCardDelegate::paintMark(QPainter* p, const QPointF& centre, bool selected) const
{
    const ThemeData& theme = AppTheme::current();
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(255, 255, 255, 230));
    p->drawEllipse(centre, 12, 12);
    drawIcon(p, selected ? char16_t(0xe86c) : char16_t(0xe836),
             selected ? theme.scheme.primary : theme.colors.textSecondary, QRectF(centre - QPointF(11, 11), QSizeF(22, 22)));
}

void InventoryCardDelegate::paintCard(QPainter* p, const QRectF& card, const QModelIndex& index,
                                      const Product& product, bool rtl) const
{
    const ThemeData& theme = AppTheme::current();
    const bool archived = index.data(InventoryProductModel::ArchivedRole).toBool();
    const bool selected = index.data(InventoryProductModel::SelectedRole).toBool();
    const bool hovered = hoveredRow_ == index.row() && !restoreHovered_;
    QColor border = theme.colors.border;
    double width = 1;
    if (selected) {
        border = theme.scheme.primary;
        width = 1.5;
    } else if (archived) {
        border = theme.colors.warning;
        if (!hovered) border.setAlpha(90);
        width = hovered ? 1.5 : 1;
    } else if (hovered) {
        border = theme.scheme.primary;
        width = 1.5;
    }
    const QPixmap image = images_ ? images_->image(product.id, product.image) : QPixmap();
    if (image.isNull() && !archived) {
        // Most cards: the frame, the face's texts and badges over it, kept as
        // one picture for as long as nothing the card shows changes.
        const double dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        const bool multi = isMultiSelect(index);
        const CardFace face = cardFaceOf(index, product, rtl);
        const QString key = ((CacheKey(160 + product.name.size()).add(card.width(), 2).add(dpr, 3) << border.rgba())
                                 .add(width, 3)
                             << (int(rtl) * 4 + int(multi) * 2 + int(selected)) << int(product.type) << themeKey()
                             << p->font().key() << product.name << face.stock << face.price)
                                .take();
        if (const QPixmap* found = cardPictures().object(key)) {
            drawFrame(p, card.topLeft(), *found);
            return;
        }
        const CardLook look{card.width(), theme.colors.surfaceVariant, typeColor(product.type), border, width};
        // A card seen for the first time is drawn where it shows; its picture
        // is made when it is painted again (a repaint, a scroll step it stays
        // in). A page's first paint made and copied out a picture per card.
        static QSet<QString> seenOnce;
        const QPointF at = card.topLeft();
        if (dpr == 1.0 && p->transform().type() <= QTransform::TxTranslate && at == at.toPoint() && !seenOnce.contains(key)) {
            if (seenOnce.size() >= 4096) seenOnce.clear();
            seenOnce.insert(key);
            p->save();
            p->translate(at);
            drawFrame(p, QPointF(0, 0), cardFrame(look, dpr));
            paintCardFace(p, QRectF(0, 0, card.width(), card.height()), face, product, width);
            if (multi) paintMark(p, QPointF(18, 18), selected);
            p->restore();
            return;
        }
        seenOnce.remove(key);
        const int pixels = static_cast<int>(std::ceil(card.width() * dpr));
        // The frame is the picture's start: a copy of it is what blitting it
        // over a cleared picture made, in one pass instead of two.
        auto* picture = new QPixmap(cardFrame(look, dpr).copy());
        picture->setDevicePixelRatio(dpr);
        {
            QPainter cp(picture);
            cp.setRenderHint(QPainter::Antialiasing);
            cp.setFont(p->font());
            const QRectF local(0, 0, card.width(), card.height());
            paintCardFace(&cp, local, face, product, width);
            if (multi) paintMark(&cp, QPointF(18, 18), selected);
        }
        drawFrame(p, card.topLeft(), *picture);
        cardPictures().insert(key, picture, pixels * pixels * 4);
        return;
    }
    QPainterPath clip;
    clip.addRoundedRect(card, 12, 12);
    p->save();
    p->setClipPath(clip);
    if (archived) p->setOpacity(0.6);
    paintCardPanel(p, card, index, product, !image.isNull(), rtl);
    if (!image.isNull()) {
        // Cover: scaled to fill, cropped.
        const QSizeF scaled = QSizeF(image.size()).scaled(card.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF source((scaled.width() - card.width()) / 2 * image.width() / scaled.width(),
                            (scaled.height() - card.height()) / 2 * image.height() / scaled.height(),
                            card.width() * image.width() / scaled.width(), card.height() * image.height() / scaled.height());
        p->drawPixmap(card, image, source);
        QLinearGradient shade(card.bottomLeft(), card.bottomLeft() - QPointF(0, 70));
        shade.setColorAt(0, QColor(0, 0, 0, 190));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p->fillRect(QRectF(card.left(), card.bottom() - 70, card.width(), 70), shade);
        const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
        drawText(p, QRectF(card.left() + 8, card.bottom() - 50, card.width() - 16, 20), product.name, Qt::white, 13,
                 QFont::DemiBold, start);
        const ServicePlanSummary* plan = product.type == ProductType::service
                                             ? static_cast<const InventoryProductModel*>(index.model())->planOf(product.id)
                                             : nullptr;
        QString priceLine = plan ? CurrencyService::formatMainCurrency(plan->price) + QStringLiteral(" / ") + plan->periodText
                                 : index.data(InventoryProductModel::PriceTextRole).toString();
        if (plan && plan->planCount > 1) priceLine += QStringLiteral("  +%1").arg(plan->planCount - 1);
        drawText(p, QRectF(card.left() + 8, card.bottom() - 28, card.width() - 16, 18), priceLine, Qt::white, 12,
                 QFont::Normal, start);
        if (!archived && product.type != ProductType::service) {
            // Isolated whenever the words are Arabic, whichever way the card is laid out.
            const QString stock = productText("Stock: ", "المخزون: ") +
                                  figureInLine(index.data(InventoryProductModel::StockTextRole).toString(),
                                               productPageIsArabic());
            const QRectF pill(card.right() - 80, card.top() + 8, 72, 20);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0, 0, 0, 170));
            p->drawRoundedRect(pill, 10, 10);
            drawText(p, pill, stock, Qt::white, 11, QFont::DemiBold, Qt::AlignCenter);
        }
    }
    p->fillRect(QRectF(card.left(), card.bottom() - 3, card.width(), 3), typeColor(product.type));
    p->restore();
    if (archived) {
        const QRectF badge(card.right() - 86, card.top() + 8, 78, 20);
        p->setPen(Qt::NoPen);
        p->setBrush(theme.colors.warning);
        p->drawRoundedRect(badge, 6, 6);
        drawIcon(p, 0xe149, Qt::white, QRectF(badge.left() + 4, badge.top() + 3, 14, 14));
        drawText(p, badge.adjusted(18, 0, 0, 0), QStringLiteral("Archived"), Qt::white, 11, QFont::Bold, Qt::AlignCenter);
        {
            const QRectF bar = restoreRect(card);
            p->save();
            p->setClipPath(clip);
            p->fillRect(bar, restoreHovered_ && hoveredRow_ == index.row() ? QColor(0x1b, 0x5e, 0x20) : QColor(0x2e, 0x7d, 0x32));
            drawIcon(p, 0xe169, Qt::white, QRectF(bar.center().x() - 46, bar.top() + 7, 16, 16));
            drawText(p, bar.adjusted(20, 0, 0, 0), QStringLiteral("Unarchive"), Qt::white, 12, QFont::DemiBold,
                     Qt::AlignCenter);
            p->restore();
        }
    }
    if (isMultiSelect(index)) paintMark(p, card.topLeft() + QPointF(18, 18), selected);
    p->setPen(QPen(border, width));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void InventoryCardDelegate::paintCardPanel(QPainter* p, const QRectF& card, const QModelIndex& index,
                                           const Product& product, bool hasImage, bool rtl) const
{
    p->fillRect(card, AppTheme::current().colors.surfaceVariant);
    if (!hasImage) paintCardFace(p, card, cardFaceOf(index, product, rtl), product, 0);
}

InventoryCardDelegate::CardFace InventoryCardDelegate::cardFaceOf(const QModelIndex& index, const Product& product,
                                                                  bool rtl) const
{
    CardFace face;
    face.rtl = rtl;
    face.archived = index.data(InventoryProductModel::ArchivedRole).toBool();
    if (!face.archived && product.type != ProductType::service)
        face.stock = productText("Stock: ", "المخزون: ") +
                     figureInLine(index.data(InventoryProductModel::StockTextRole).toString(), productPageIsArabic());
    const auto* model = static_cast<const InventoryProductModel*>(index.model());
    const ServicePlanSummary* plan = product.type == ProductType::service ? model->planOf(product.id) : nullptr;
    face.plan = plan != nullptr;
    face.price = plan ? CurrencyService::formatMainCurrency(plan->price) + QStringLiteral("/") + plan->periodText
                      : index.data(InventoryProductModel::PriceTextRole).toString();
    if (plan && plan->planCount > 1) face.price += QStringLiteral("  +%1").arg(plan->planCount - 1);
    return face;
}

void InventoryCardDelegate::paintCardFace(QPainter* p, const QRectF& card, const CardFace& face,
                                          const Product& product, double borderWidth) const
{
    const ThemeData& theme = AppTheme::current();
    const bool showsStock = !face.stock.isEmpty();
    const double badgeTop = card.bottom() - 34 - (face.archived ? 30 : 0);
    const double stripTop = badgeTop - (showsStock ? 26 : 0);
    drawText(p, QRectF(card.left() + 10, card.top() + 30, card.width() - 20, stripTop - card.top() - 34), product.name,
             theme.scheme.onSurface, 14, QFont::DemiBold, Qt::AlignHCenter, 3);
    if (showsStock) {
        // Inside the border, which is drawn before the face when the frame is blitted.
        const QRectF strip(card.left() + borderWidth, stripTop, card.width() - 2 * borderWidth, 24);
        p->fillRect(strip, theme.scheme.onSurface);
        drawIcon(p, 0xe1a1, theme.scheme.surface, QRectF(face.rtl ? strip.right() - 24 : strip.left() + 8, strip.top() + 4, 16, 16));
        drawText(p, face.rtl ? strip.adjusted(6, 0, -28, 0) : strip.adjusted(28, 0, -6, 0), face.stock, theme.scheme.surface,
                 12, QFont::DemiBold, face.rtl ? Qt::AlignRight : Qt::AlignLeft);
    }
    const QColor ink = face.plan ? theme.colors.accentPurple : theme.colors.info;
    QColor tint = ink;
    tint.setAlpha(36);
    QFont font = p->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    const double w = std::min(card.width() - 20, textWidth(font, face.price) + 16);
    const QRectF badge(face.rtl ? card.right() - 10 - w : card.left() + 10, badgeTop + 4, w, 24);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawRoundedRect(badge, 8, 8);
    // The price's tone in the shade that reads on its tint over the card.
    drawText(p, badge.adjusted(8, 0, -8, 0), face.price, readableTone(ink, toneOver(tint, theme.colors.surfaceVariant)), 12,
             QFont::DemiBold, Qt::AlignLeft);
}

void InventoryCardDelegate::paintRow(QPainter* p, const QRectF& row, const QModelIndex& index,
                                     const Product& product, bool rtl) const
{
    const ThemeData& theme = AppTheme::current();
    const bool archived = index.data(InventoryProductModel::ArchivedRole).toBool();
    const bool selected = index.data(InventoryProductModel::SelectedRole).toBool();
    QColor background = theme.scheme.surface;
    if (selected) {
        background = theme.scheme.primary;
        background.setAlpha(28);
    } else if (hoveredRow_ == index.row()) {
        background = theme.colors.surfaceVariant;
    }
    p->fillRect(row, background);
    p->fillRect(QRectF(row.left(), row.bottom() - 1, row.width(), 1), selected ? theme.scheme.primary : theme.colors.border);
    const bool multi = isMultiSelect(index);
    const QColor grey = theme.colors.textSecondary;
    const auto valueOr = [](const std::optional<QString>& v) { return v && !v->isEmpty() ? *v : QStringLiteral("-"); };
    for (const ListCell& cell : listCells(row.width() - 16, row.height(), columns_, multi)) {
        QRectF box = cell.box.translated(row.left() + 8, row.top());
        // Right to left: the same cells, mirrored.
        if (rtl) box.moveLeft(row.left() + row.right() - box.right());
        p->setOpacity(archived && cell.kind != ListCell::restore ? 0.6 : 1.0);
        switch (cell.kind) {
        case ListCell::selection: paintMark(p, box.center(), selected); break;
        case ListCell::image: {
            const QRectF thumb(box.left(), box.center().y() - 20, 40, 40);
            const QPixmap image = images_ ? images_->image(product.id, product.image) : QPixmap();
            QPainterPath clip;
            clip.addRoundedRect(thumb, 6, 6);
            p->save();
            p->setClipPath(clip);
            p->fillRect(thumb, theme.colors.surfaceVariant);
            if (!image.isNull()) p->drawPixmap(thumb, image, QRectF(image.rect()));
            else drawIcon(p, 0xe3f4, theme.colors.iconMuted, thumb.adjusted(10, 10, -10, -10));
            p->restore();
            break;
        }
        case ListCell::name: drawText(p, box, product.name, theme.scheme.onSurface, 14, QFont::Medium, Qt::AlignLeft); break;
        case ListCell::restore:
            if (archived) {
                const QRectF button = box.adjusted(0, 10, 0, -10);
                p->setPen(Qt::NoPen);
                p->setBrush(theme.colors.success);
                p->drawRoundedRect(button, 6, 6);
                drawIcon(p, 0xe169, Qt::white, button.adjusted(7, 7, -7, -7));
            }
            break;
        case ListCell::extra:
            switch (cell.column) {
            case ListViewColumn::category: drawText(p, box, valueOr(product.categoryName), grey, 13, QFont::Normal, Qt::AlignLeft, 2); break;
            case ListViewColumn::subcategory: drawText(p, box, valueOr(product.subcategoryName), grey, 13, QFont::Normal, Qt::AlignLeft, 2); break;
            case ListViewColumn::type: drawText(p, box, productTypeName(product.type), grey, 13, QFont::Normal, Qt::AlignLeft); break;
            case ListViewColumn::barcode: drawText(p, box, valueOr(product.barcode), grey, 13, QFont::Normal, Qt::AlignLeft); break;
            case ListViewColumn::price:
                drawText(p, box, index.data(InventoryProductModel::PriceTextRole).toString(), theme.colors.info, 13,
                         QFont::DemiBold, Qt::AlignRight);
                break;
            case ListViewColumn::cost:
                drawText(p, box, index.data(InventoryProductModel::CostTextRole).toString(), grey, 13, QFont::Normal,
                         Qt::AlignRight);
                break;
            case ListViewColumn::stock: {
                if (product.type == ProductType::service) {
                    drawText(p, box, QStringLiteral("-"), grey, 13, QFont::Normal, Qt::AlignRight);
                    break;
                }
                const QColor colour = product.displayStockQuantity <= 0 ? theme.colors.error : theme.colors.success;
                const QString text = index.data(InventoryProductModel::StockTextRole).toString();
                QFont font = p->font();
                font.setPixelSize(13);
                const double tw = textWidth(font, text);
                p->setPen(Qt::NoPen);
                p->setBrush(colour);
                p->drawEllipse(QPointF(box.right() - tw - 10, box.center().y()), 4, 4);
                drawText(p, box, text, colour, 13, QFont::DemiBold, Qt::AlignRight);
                break;
            }
            }
            break;
        }
    }
    p->setOpacity(1.0);
}

}  // namespace orvo

#include "moc_inventory_card_delegate.cpp"
