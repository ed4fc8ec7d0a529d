/*
 * Paints the rows of the warehouse stock list and tells which part of a row was clicked. The model
 * gives each row a kind, and sizeHint, paint and hitTest branch on it, so a new kind has to be
 * handled in all three. Positions are mostly worked out from left to right and then mirrored for
 * right-to-left pages. buttonRect serves both painting and hit testing, which keeps the clickable
 * areas on the drawn buttons. startTurn begins a group's fold animation, and chevronTurn turns its
 * progress into an angle each time the header is painted.
 */
#include "app/features/warehouse/pages/warehouse_stock_card_delegate.h"

#include "app/features/warehouse/models/warehouse_stock_list_model.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/product_image_cache.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace orvo {

namespace {

// The blank strip between cards is part of the row's height. Painting and hitTest both take it off
// the row's foot, and have to agree on it.
constexpr int kGap = 8;
constexpr int kButton = 32;
constexpr char16_t kSwap = 0xe8d4;
constexpr char16_t kEdit = 0xe3c9;
constexpr char16_t kChevron = 0xe5cf;
constexpr char16_t kCategory = 0xe574;

// Replaces the colour's alpha rather than multiplying it; `c` is a copy, so the caller's colour
// stays as it was.
QColor tinted(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// A rect mirrored inside `outer` for right-to-left layouts.
QRect mirrored(const QRect& r, const QRect& outer, bool rtl)
{
    if (!rtl) return r;
    // QRect::right() is left + width - 1. In a card from 0 to 399, a picture at 8 that is 56 wide
    // ends at 63 and moves to 399 - 63 = 336, again 8 pixels from the edge. Mirroring twice gives
    // the first rect back.
    return {outer.left() + outer.right() - r.right(), r.top(), r.width(), r.height()};
}

// Text laid out in the page's reading direction: a painter takes the
// application's direction, not the page's, and where they differ a mixed
// line such as "Food (1 منتج)" came out in the wrong order.
void drawDirected(QPainter* painter, const QRect& box, Qt::Alignment align, const QString& text, bool rtl)
{
    // Callers have already picked left or right for the direction; without AlignAbsolute a
    // right-to-left text would have its side swapped again.
    QTextOption option(align | Qt::AlignAbsolute);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // QTextOption wraps at words by default, which would break a long line in two inside a box
    // made for one.
    option.setWrapMode(QTextOption::NoWrap);
    painter->drawText(QRectF(box), text, option);
}

}  // namespace

WarehouseStockCardDelegate::WarehouseStockCardDelegate(const WarehouseStockListModel& model, ProductImageCache* images,
                                                       std::function<QString(double)> money, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), images_(images), money_(std::move(money)), turn_(new QVariantAnimation(this))
{
    turn_->setDuration(kTurnMs);
    // The animation runs over a fraction, not degrees, so the same one serves folding and
    // unfolding in both reading directions.
    turn_->setStartValue(0.0);
    turn_->setEndValue(1.0);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        turnStep_ = value.toDouble();
        if (repaint_) repaint_();
    });
    // Clearing the key hands the chevron back to the model's state. An animation stopped halfway
    // does not emit finished, so a turn cut short by startTurn does not come through here.
    connect(turn_, &QVariantAnimation::finished, this, [this] {
        turnStep_ = 1;
        turning_.clear();
        if (repaint_) repaint_();
    });
}

// Turns one group at a time: starting another lets the earlier chevron jump to its resting angle.
// The model has to hold the new folded state by the next paint, as chevronTurn takes that state as
// the end of the turn.
void WarehouseStockCardDelegate::startTurn(const QString& key)
{
    // start() does nothing on a running animation, so without the stop a quick second click would
    // carry on from the first one's progress.
    turn_->stop();
    turning_ = key;
    turnStep_ = 0;
    turn_->start();
}

double WarehouseStockCardDelegate::chevronTurn(const QString& key, Qt::LayoutDirection direction) const
{
    const double folded = direction == Qt::RightToLeft ? 90 : -90;
    const double target = model_.isCollapsed(key) ? folded : 0;
    if (key != turning_ || turnStep_ >= 1) return target;
    // The turn starts from the opposite of the state the model now holds. Folding left to right
    // goes from 0 to -90, so a step of 0.25 gives -22.5; unfolding goes from -90 to 0 and gives
    // -67.5.
    const double from = target == 0 ? folded : 0;
    return from + (target - from) * turnStep_;
}

// Only the sign counts: red below zero, green above, orange at exactly zero. The colours are the
// same in every theme, so text in them goes through readableTone first.
QColor WarehouseStockCardDelegate::stockColour(qint64 value)
{
    if (value < 0) return {0xF4, 0x43, 0x36};
    if (value > 0) return {0x4C, 0xAF, 0x50};
    return {0xFF, 0x98, 0x00};
}

// Heights are fixed per kind and no text is measured, so long names are cut with an ellipsis
// instead of growing the card. The index has to come from model_ itself, since its row number is
// used there directly.
QSize WarehouseStockCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto& row = model_.rowAt(index.row());
    if (row.kind == WarehouseStockListModel::RowKind::header) return {option.rect.width(), kHeaderHeight};
    if (row.kind == WarehouseStockListModel::RowKind::loadingMore) return {option.rect.width(), 40};
    return {option.rect.width(), kCardHeight};
}

void WarehouseStockCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    const auto& row = model_.rowAt(index.row());
    // The view uses one painter for all its rows, so pen, font and render hints have to be put
    // back before the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.kind == WarehouseStockListModel::RowKind::header) {
        paintGroupHeader(painter, option, row.group);
    } else if (row.kind == WarehouseStockListModel::RowKind::loadingMore) {
        painter->setPen(appColors().textSecondary);
        painter->drawText(option.rect, Qt::AlignCenter, QStringLiteral("…"));
    } else {
        paintProduct(painter, option, row.product);
    }
    painter->restore();
}

QRect WarehouseStockCardDelegate::buttonRect(const QRect& card, int slot, bool rtl) const
{
    // Slot 0 is the last button (adjust), slot 1 the one before it (transfer).
    const QRect r(card.right() - 12 - kButton - slot * (kButton + 6), card.center().y() - kButton / 2, kButton, kButton);
    // In a card from 0 to 399, slot 0 starts at 399 - 12 - 32 = 355 and slot 1 at 317, leaving 6
    // pixels between them. Right to left, slot 0 lands at 13.
    return mirrored(r, card, rtl);
}

void WarehouseStockCardDelegate::paintProduct(QPainter* painter, const QStyleOptionViewItem& option,
                                              int productIndex) const
{
    // `productIndex` counts the filtered products, not the view's rows, which also include
    // headers.
    const Product& p = model_.filteredProduct(productIndex);
    const AppColors& c = appColors();
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect card = option.rect.adjusted(0, 0, 0, -kGap);
    // The view is transparent; cards are drawn on the application's base colour.
    frames_.paint(painter, QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10,
                  QGuiApplication::palette().color(QPalette::Base), c.border);

    // Picture, 56 x 56, rounded on the leading side.
    const QRect pic = mirrored(QRect(card.left() + 8, card.top() + (card.height() - 56) / 2, 56, 56), card, rtl);
    const QPixmap image = images_ ? images_->image(p.id, p.image) : QPixmap();
    painter->save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(pic), 8, 8);
    // The inner save and restore end this clip; otherwise the texts, boxes and buttons drawn later
    // would be cut off at the picture's edge.
    painter->setClipPath(clip);
    if (!image.isNull()) {
        // Fills the square and crops the overhang evenly: a 200 x 100 picture becomes 112 x 56 and
        // loses 28 pixels on each side.
        const QPixmap scaled = image.scaled(pic.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter->drawPixmap(pic, scaled, QRect((scaled.width() - pic.width()) / 2, (scaled.height() - pic.height()) / 2,
                                               pic.width(), pic.height()));
    } else {
        painter->fillRect(pic, c.surfaceVariant);
        painter->drawPixmap(pic.center() - QPoint(12, 12), MaterialIcons::pixmap(0xe1a1, c.iconMuted, 24));
    }
    painter->restore();

    const int buttons = quickTransferShown_ ? 2 : 1;
    const int boxesWidth = 84 + 8 + 120;
    // Taken left to right even on a right-to-left page, because the boxes and texts derived from
    // it are mirrored later; mirroring here as well would undo that.
    const QRect lastButton = buttonRect(card, buttons - 1, false);
    const QRect boxes(lastButton.left() - 12 - boxesWidth, card.top() + 12, boxesWidth, card.height() - 24);
    // The text starts at 76, after 8 of margin, the 56 wide picture and a gap of 12, and it alone
    // gives way on a narrow card. In a card from 0 to 599 with two buttons the boxes start at 517
    // - 12 - 212 = 293, leaving 205 for the text.
    const QRect texts(card.left() + 76, card.top() + 10, boxes.left() - 12 - (card.left() + 76), card.height() - 20);
    const QRect textsShown = mirrored(texts, card, rtl);
    const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
    QFont semi = option.font;
    semi.setWeight(QFont::DemiBold);
    painter->setFont(semi);
    painter->setPen(option.palette.color(QPalette::Text));
    const QRect nameRect(textsShown.left(), textsShown.top(), textsShown.width(), textsShown.height() / 2);
    drawDirected(painter, nameRect, side | Qt::AlignVCenter, QFontMetrics(semi).elidedText(p.name, Qt::ElideRight, nameRect.width()),
                 rtl);
    painter->setFont(option.font);
    painter->setPen(c.textSecondary);
    // A missing barcode and an empty one both show as not available.
    drawDirected(painter, QRect(textsShown.left(), nameRect.bottom(), textsShown.width(), textsShown.height() / 2),
                 side | Qt::AlignVCenter,
                 (arabic_ ? QStringLiteral("الرمز: ") : QStringLiteral("SKU: ")) +
                     (p.barcode && !p.barcode->isEmpty() ? *p.barcode
                                                          : (arabic_ ? QStringLiteral("غير متوفر") : QStringLiteral("N/A"))),
                 rtl);

    const qint64 stock = model_.stockAt(productIndex);
    // The stock's sign colours both boxes, so the value box follows the stock and not its own
    // amount.
    const QColor tone = stockColour(stock);
    // Takes a left-to-right rect and mirrors it itself, so callers pass positions that are not yet
    // mirrored.
    auto box = [&](const QRect& r, const QString& value, const QString& label) {
        const QRect shown = mirrored(r, card, rtl);
        // A translucent antialiased fill of this size is handed to Qt's thread pool and waited for; a blit is not.
        frames_.paint(painter, QRectF(shown), 8, tinted(tone, 0.12), Qt::transparent);
        // The stock's tone and the caption's grey in shades that read on the tinted box.
        const QColor behind = toneOver(tinted(tone, 0.12), QGuiApplication::palette().color(QPalette::Base));
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(readableTone(tone, behind));
        // A figure reads left to right in either language ("-2", not "2-").
        drawDirected(painter, shown.adjusted(2, 2, -2, -shown.height() / 2), Qt::AlignCenter,
                     QFontMetrics(bold).elidedText(value, Qt::ElideRight, shown.width() - 4), false);
        painter->setFont(option.font);
        painter->setPen(readableTone(c.textSecondary, behind));
        painter->drawText(shown.adjusted(2, shown.height() / 2, -2, -2), Qt::AlignCenter, label);
    };
    box(QRect(boxes.left(), boxes.top(), 84, boxes.height()), WarehouseStockListModel::formatNumber(stock),
        arabic_ ? QStringLiteral("المخزون") : QStringLiteral("Stock"));
    // The offset of 92 is the stock box's 84 and the gap of 8, and has to match boxesWidth.
    // Without a money formatter the box stays, with its caption and no figure.
    box(QRect(boxes.left() + 92, boxes.top(), 120, boxes.height()), money_ ? money_(model_.valueAt(productIndex)) : QString(),
        arabic_ ? QStringLiteral("القيمة") : QStringLiteral("Value"));

    for (int slot = 0; slot < buttons; ++slot) {
        // Mirrored at once, unlike the rect used for the layout above, as this is the final place
        // and the one hitTest checks.
        const QRect b = buttonRect(card, slot, rtl);
        frames_.paint(painter, QRectF(b), 8, Qt::transparent, c.border);
        painter->drawPixmap(b.center() - QPoint(9, 9), MaterialIcons::pixmap(slot == 0 ? kEdit : kSwap, c.textSecondary, 18));
    }
}

void WarehouseStockCardDelegate::paintGroupHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                                  int group) const
{
    const auto& g = model_.groups()[static_cast<size_t>(group)];
    const AppColors& c = appColors();
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect r = option.rect.adjusted(0, 0, 0, -kGap);
    const QColor accent = option.palette.color(QPalette::Highlight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(tinted(accent, 0.3), 1));
    const QColor fill = QGuiApplication::palette().color(QPalette::Base);
    // The view behind is transparent, so an opaque base goes under the accent tint. Both passes
    // also draw the translucent outline, which makes it stronger than one pass at 0.3 would.
    painter->setBrush(fill);
    painter->drawRoundedRect(r, 8, 8);
    painter->setBrush(tinted(accent, 0.10));
    painter->drawRoundedRect(r, 8, 8);
    const QPixmap chevron = MaterialIcons::pixmap(kChevron, c.textSecondary, 20);
    int x = rtl ? r.right() - 10 - 20 : r.left() + 10;
    painter->save();
    // Moves the origin to the chevron's centre so that it turns in place. The restore below ends
    // the rotation before the icon and pills are drawn.
    painter->translate(x + 10, r.center().y());
    painter->rotate(chevronTurn(g.key, option.direction));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(QPoint(-10, -10), chevron);
    painter->restore();
    x += rtl ? -26 : 26;
    painter->drawPixmap(QPoint(x, r.center().y() - 9), MaterialIcons::pixmap(kCategory, accent, 18));
    // From here `x` is the edge where the text begins: its left edge left to right, 6 pixels after
    // the 18 wide icon, and its right edge right to left.
    x += rtl ? -6 : 24;

    const qint64 stock = g.stock;
    const QColor tone = stockColour(stock);
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const QString stockText = WarehouseStockListModel::formatNumber(stock);
    const QString valueText = money_ ? money_(g.valueUsd) : QString();
    const int stockW = fm.horizontalAdvance(stockText) + 20;
    const int valueW = fm.horizontalAdvance(valueText) + 20;
    QRect valuePill(r.right() - 10 - valueW, r.center().y() - 12, valueW, 24);
    QRect stockPill(valuePill.left() - 8 - stockW, valuePill.top(), stockW, 24);
    // Mirrored only after both are placed, since the stock pill is measured from the value pill's
    // left-to-right position.
    valuePill = mirrored(valuePill, r, rtl);
    stockPill = mirrored(stockPill, r, rtl);
    painter->setFont(bold);
    // The sign's tone in a shade that reads on its tint over the header's.
    const QColor ink = readableTone(tone, toneOver(tinted(tone, 0.15), toneOver(tinted(accent, 0.10), fill)));
    for (const auto& [pill, text] : {std::pair{stockPill, stockText}, std::pair{valuePill, valueText}}) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(tinted(tone, 0.15));
        painter->drawRoundedRect(pill, 12, 12);
        painter->setPen(ink);
        drawDirected(painter, pill, Qt::AlignCenter, text, false);
    }
    const QString count = QStringLiteral(" (%1%2)").arg(g.products.size()).arg(arabic_ ? QStringLiteral(" منتج") : QStringLiteral(" products"));
    QFont semi = option.font;
    semi.setWeight(QFont::DemiBold);
    painter->setFont(semi);
    painter->setPen(option.palette.color(QPalette::Text));
    const int textLeft = rtl ? (stockPill.right() + 10) : x;
    const int textRight = rtl ? x : stockPill.left() - 10;
    // On a narrow header the pills can reach past the start of the text; the width then stops at 0
    // instead of turning negative.
    const QRect textRect(textLeft, r.top(), std::max(0, textRight - textLeft), r.height());
    // Only the group's name is shortened, so the count stays readable: with 200 pixels and a count
    // 80 wide, the name gets 120.
    const QString label = QFontMetrics(semi).elidedText(g.key, Qt::ElideRight,
                                                        std::max(0, textRect.width() - QFontMetrics(semi).horizontalAdvance(count)));
    drawDirected(painter, textRect, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, label + count, rtl);
    painter->restore();
}

// Takes the whole row's rect, gap included, in the same coordinates as `point`, and needs the
// direction the row was painted with. A click on a card outside its buttons gives none.
WarehouseStockCardDelegate::Hit WarehouseStockCardDelegate::hitTest(const QRect& rowRect, const QPoint& point, int row,
                                                                    Qt::LayoutDirection direction) const
{
    // Checked before rowAt, so a click below the last row, where the view has no valid index, ends
    // here.
    if (row < 0 || row >= model_.rowCount()) return Hit::none;
    const auto& r = model_.rowAt(row);
    if (r.kind == WarehouseStockListModel::RowKind::header) return Hit::header;
    if (r.kind != WarehouseStockListModel::RowKind::product) return Hit::none;
    const QRect card = rowRect.adjusted(0, 0, 0, -kGap);
    const bool rtl = direction == Qt::RightToLeft;
    if (buttonRect(card, 0, rtl).contains(point)) return Hit::adjustStock;
    // The transfer button answers only while it is drawn; when hidden, its place belongs to the
    // value box or the gap beside it.
    if (quickTransferShown_ && buttonRect(card, 1, rtl).contains(point)) return Hit::quickTransfer;
    return Hit::none;
}

}  // namespace orvo
