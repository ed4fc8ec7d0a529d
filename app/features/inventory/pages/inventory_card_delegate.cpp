#include "app/features/inventory/pages/inventory_card_delegate.h"

#include "app/features/inventory/pages/cache_key.h"
#include "app/features/inventory/pages/inventory_card_delegate_parts.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/l10n/bidi_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/product_image_cache.h"

#include <QCache>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

using inventory_paint::drawIcon;
using inventory_paint::drawText;
using inventory_paint::isMultiSelect;
using inventory_paint::textWidth;

constexpr double kRowHeight = 52;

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

// The border a card is drawn with: the selection's, else the archived look's
// (stronger under the pointer), else the hover's.
struct CardBorder {
    QColor colour;
    double width = 1;
};

CardBorder cardBorder(bool selected, bool archived, bool hovered)
{
    const ThemeData& theme = AppTheme::current();
    CardBorder b{theme.colors.border, 1};
    if (selected) {
        b = {theme.scheme.primary, 1.5};
    } else if (archived) {
        b.colour = theme.colors.warning;
        if (!hovered) b.colour.setAlpha(90);
        b.width = hovered ? 1.5 : 1;
    } else if (hovered) {
        b = {theme.scheme.primary, 1.5};
    }
    return b;
}

// The small "+N" pill after a plan's price, for a service with more plans.
struct PlanPill {
    double width = 0;  // the pill itself
    double room = 0;   // with its gap before it; 0 without a pill
};

QFont planPillFont(QFont font)
{
    font.setPixelSize(10);
    font.setWeight(QFont::Bold);
    return font;
}

PlanPill planPill(const QFont& base, int morePlans)
{
    if (morePlans <= 0) return {};
    const double width = textWidth(planPillFont(base), QStringLiteral("+%1").arg(morePlans)) + 10;
    return {width, width + 4};
}

void paintPlanPill(QPainter* p, const QRectF& pill, int morePlans, const QColor& ink, QColor ground)
{
    ground.setAlpha(std::min(255, ground.alpha() * 2 + 40));
    p->setPen(Qt::NoPen);
    p->setBrush(ground);
    p->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    drawText(p, pill, QStringLiteral("+%1").arg(morePlans), ink, 10, QFont::Bold, Qt::AlignCenter);
}

// A card with a picture: the picture cropped to cover it, shaded at the
// bottom under the name and price, with a stock pill in its top corner.
void paintCardCover(QPainter* p, const QRectF& card, const QPixmap& image, const QModelIndex& index,
                    const Product& product, bool archived, bool rtl)
{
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
    // Up to two lines of the name, standing on the price line.
    drawText(p, QRectF(card.left() + 8, card.bottom() - 66, card.width() - 16, 36), product.name, Qt::white, 13,
             QFont::DemiBold, start | Qt::AlignBottom, 2);
    const ServicePlanSummary* plan = product.type == ProductType::service
                                         ? static_cast<const InventoryProductModel*>(index.model())->planOf(product.id)
                                         : nullptr;
    const QString priceLine = plan ? CurrencyService::formatMainCurrency(plan->price) + QStringLiteral(" / ") + plan->periodText
                                   : index.data(InventoryProductModel::PriceTextRole).toString();
    const PlanPill pill = planPill(p->font(), plan ? plan->planCount - 1 : 0);
    QRectF line(card.left() + 8, card.bottom() - 28, card.width() - 16, 18);
    if (pill.room > 0) {
        // The pill follows the line at its reading end; the line gives way.
        QFont lineFont = p->font();
        lineFont.setPixelSize(12);
        const double lineWidth = std::min(line.width() - pill.room, textWidth(lineFont, priceLine) + 1);
        const QRectF pillBox(rtl ? line.right() - lineWidth - pill.room : line.left() + lineWidth + 4,
                             line.center().y() - 8, pill.width, 16);
        paintPlanPill(p, pillBox, plan->planCount - 1, Qt::white, QColor(255, 255, 255, 40));
        line = rtl ? QRectF(line.right() - lineWidth, line.top(), lineWidth, line.height())
                   : QRectF(line.left(), line.top(), lineWidth, line.height());
    }
    drawText(p, line, priceLine, Qt::white, 12, QFont::Normal, start);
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

// An archived card's badge and the restore bar along its bottom, hot while
// the pointer is over it.
void paintArchivedMarks(QPainter* p, const QRectF& card, const QPainterPath& clip, const QRectF& bar, bool restoreHot)
{
    const ThemeData& theme = AppTheme::current();
    const QRectF badge(card.right() - 86, card.top() + 8, 78, 20);
    p->setPen(Qt::NoPen);
    p->setBrush(theme.colors.warning);
    p->drawRoundedRect(badge, 6, 6);
    drawIcon(p, 0xe149, Qt::white, QRectF(badge.left() + 4, badge.top() + 3, 14, 14));
    drawText(p, badge.adjusted(18, 0, 0, 0), QStringLiteral("Archived"), Qt::white, 11, QFont::Bold, Qt::AlignCenter);
    p->save();
    p->setClipPath(clip);
    p->fillRect(bar, restoreHot ? QColor(0x1b, 0x5e, 0x20) : QColor(0x2e, 0x7d, 0x32));
    drawIcon(p, 0xe169, Qt::white, QRectF(bar.center().x() - 46, bar.top() + 7, 16, 16));
    drawText(p, bar.adjusted(20, 0, 0, 0), QStringLiteral("Unarchive"), Qt::white, 12, QFont::DemiBold, Qt::AlignCenter);
    p->restore();
}

}  // namespace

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
    // On the theme's own surface: the dark theme's light primary check read
    // 1.6:1 on a white backdrop, hardly apart from an empty circle.
    QColor backdrop = theme.scheme.surface;
    backdrop.setAlpha(230);
    p->setPen(Qt::NoPen);
    p->setBrush(backdrop);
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
    const auto [border, width] = cardBorder(selected, archived, hovered);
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
                             << p->font().key() << product.name << face.stock << face.price << face.period
                             << face.morePlans)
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
    if (!image.isNull()) paintCardCover(p, card, image, index, product, archived, rtl);
    p->fillRect(QRectF(card.left(), card.bottom() - 3, card.width(), 3), typeColor(product.type));
    p->restore();
    if (archived) paintArchivedMarks(p, card, clip, restoreRect(card), restoreHovered_ && hoveredRow_ == index.row());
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
    face.price = plan ? CurrencyService::formatMainCurrency(plan->price)
                      : index.data(InventoryProductModel::PriceTextRole).toString();
    if (plan) {
        face.period = QStringLiteral("/") + plan->periodText;
        face.morePlans = std::max(0, plan->planCount - 1);
    }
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
        // The primary band: the page's text colour in the light themes, a light grey band in the dark one.
        p->fillRect(strip, theme.scheme.primary);
        drawIcon(p, 0xe1a1, theme.scheme.onPrimary, QRectF(face.rtl ? strip.right() - 24 : strip.left() + 8, strip.top() + 4, 16, 16));
        drawText(p, face.rtl ? strip.adjusted(6, 0, -28, 0) : strip.adjusted(28, 0, -6, 0), face.stock, theme.scheme.onPrimary,
                 12, QFont::DemiBold, face.rtl ? Qt::AlignRight : Qt::AlignLeft);
    }
    const QColor ink = face.plan ? theme.colors.accentPurple : theme.colors.info;
    QColor tint = ink;
    tint.setAlpha(36);
    QFont font = p->font();
    font.setPixelSize(12);
    font.setWeight(face.plan ? QFont::Bold : QFont::DemiBold);
    QFont periodFont = font;
    periodFont.setWeight(QFont::Normal);
    // A plan's period and "+N" keep their room; its amount gives way first.
    const double periodWidth = face.plan ? textWidth(periodFont, face.period) + 1 : 0;
    const PlanPill pill = planPill(p->font(), face.morePlans);
    const double tail = periodWidth + pill.room;
    const double room = card.width() - 20 - 16;
    QString amountText = face.price;
    if (textWidth(font, amountText) + 1 > room - tail)
        amountText = QFontMetricsF(font).elidedText(face.price, Qt::ElideRight, std::max(0.0, room - tail - 1));
    const double amount = amountText.isEmpty() ? 0.0 : textWidth(font, amountText) + 1;
    const double w = std::min(card.width() - 20, amount + tail + 16);
    const QRectF badge(face.rtl ? card.right() - 10 - w : card.left() + 10, badgeTop + 4, w, 24);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawRoundedRect(badge, 8, 8);
    // The price's tone in the shade that reads on its tint over the card.
    const QColor tone = readableTone(ink, toneOver(tint, theme.colors.surfaceVariant));
    const QRectF inner = badge.adjusted(8, 0, -8, 0);
    // The amount and its period read as one Latin run; in a right-to-left card
    // the pill stands at the run's left, the reading end.
    const double runLeft = face.rtl ? inner.left() + pill.room : inner.left();
    drawText(p, QRectF(runLeft, inner.top(), amount, inner.height()), amountText, tone, 12,
             face.plan ? QFont::Bold : QFont::DemiBold, Qt::AlignLeft);
    if (!face.plan) return;
    drawText(p, QRectF(runLeft + amount, inner.top(), periodWidth, inner.height()), face.period, tone, 12, QFont::Normal,
             Qt::AlignLeft);
    if (pill.room > 0) {
        const double left = face.rtl ? inner.left() : inner.right() - pill.width;
        paintPlanPill(p, QRectF(left, inner.center().y() - 8, pill.width, 16), face.morePlans, tone, tint);
    }
}

}  // namespace orvo

#include "moc_inventory_card_delegate.cpp"
