/*
 * Paints transfer orders as cards with action buttons and turns clicks on them into signals. No
 * button positions are stored: sizeHint(), paint() and hitTest() each work them out from the
 * option's rectangle and font and the order's status, through the same helpers, so what is drawn
 * and what can be clicked agree. Positions are computed left to right and mirrored with
 * QStyle::visualRect for right to left layouts. Rows are looked up in the delegate's own model, so
 * the view must show that model directly.
 */
#include "app/features/warehouse/pages/transfer_order_card_delegate.h"

#include "app/features/warehouse/pages/transfer_order_list_model.h"
#include "app/features/warehouse/widgets/transfer_status_style.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvo {

namespace {

// Height of the information row, and of the whole card when the buttons fit beside it.
constexpr int kTransferCardHeight = 56;
constexpr int kTransferButtonHeight = 28;
constexpr int kTransferButtonGap = 8;
// Extra height when the buttons go below; sizeHint() and buttonRects() both count on it.
constexpr int kTransferButtonRow = 40;

QFont sized(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Leaves 4 px free above and below the card, the 8 px that sizeHint() adds. The width stays that
// of the item.
QRect cardRect(const QStyleOptionViewItem& option) { return option.rect.adjusted(0, 4, 0, -4); }

int buttonWidth(const QFont& font, const TransferStatusStyle::Action& action)
{
    // Label, 14 px icon, 4 px gap and 16 px padding: a 40 px label gives 74. paint() places icon
    // and text by the same parts, so change them together.
    return QFontMetrics(sized(font, 11, QFont::DemiBold)).horizontalAdvance(action.label) + 14 + 4 + 16;
}

int buttonsWidth(const QFont& font, const std::vector<TransferStatusStyle::Action>& actions)
{
    int total = 0;
    for (const auto& a : actions) total += buttonWidth(font, a) + kTransferButtonGap;
    // The last button has no gap after it: widths 74 and 60 give 142. No actions must give 0, not
    // minus one gap.
    return actions.empty() ? 0 : total - kTransferButtonGap;
}

// How far the icon, number, status chip and route chip reach from the card's start.
int infoWidth(const QFont& font, const db::TransferOrder& order, const TransferOrderListModel& model)
{
    const QFontMetrics rm(sized(font, 11, QFont::Normal));
    const int number = QFontMetrics(sized(font, 14, QFont::DemiBold)).horizontalAdvance(order.transferNumber);
    const int chip = QFontMetrics(sized(font, 9, QFont::Bold)).horizontalAdvance(TransferStatusStyle::cardChipText(order.status)) + 16;
    // The route chip holds 8 px padding at each end, 8 px on each side of the arrow and the
    // arrow's 14, so 46 px more than the two names. paint() uses the same sum.
    const int route = rm.horizontalAdvance(model.warehouseLabel(order.sourceWarehouseId)) +
                      rm.horizontalAdvance(model.warehouseLabel(order.destinationWarehouseId)) + 16 + 14 + 16;
    // Follows the steps of x in paint(): margin, tile, gap, number, gap, status chip, gap, route
    // chip. A change to one of them there belongs here too.
    return 12 + 32 + 12 + number + 12 + chip + 10 + route;
}

// Too narrow for the information and the buttons side by side: the buttons
// take a row of their own under it, so neither covers the other.
bool buttonsBelow(int cardWidth, const QFont& font, const db::TransferOrder& order, const TransferOrderListModel& model)
{
    const auto actions = TransferStatusStyle::actions(order.status);
    // Adds 16 px between information and buttons and the 12 px end margin. Information of 400 and
    // buttons of 142 need 570: a 570 px card keeps one row, a 569 px card takes two.
    return !actions.empty() && infoWidth(font, order, model) + 16 + buttonsWidth(font, actions) + 12 > cardWidth;
}

// The button rectangles from the card's far end, in action order, left to right.
std::vector<QRect> buttonRects(const QStyleOptionViewItem& option, const std::vector<TransferStatusStyle::Action>& actions,
                               bool below)
{
    const QRect card = cardRect(option);
    // In a row of their own the centre is 70 px below the card's top, so 28 px buttons reach from
    // 56 to 84 of the 96 px card. Beside the information it is 28, the middle of the first row.
    const int centre = below ? card.top() + kTransferCardHeight + kTransferButtonRow / 2 - 6
                             : card.top() + kTransferCardHeight / 2;
    int x = card.right() - 12 - buttonsWidth(option.font, actions);
    std::vector<QRect> rects;
    for (const auto& a : actions) {
        const int w = buttonWidth(option.font, a);
        // The rectangles returned are mirrored already; mirroring them once more would put them
        // back on the wrong side.
        rects.push_back(QStyle::visualRect(option.direction, card,
                                           QRect(x, centre - kTransferButtonHeight / 2, w, kTransferButtonHeight)));
        x += w + kTransferButtonGap;
    }
    return rects;
}

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(alpha);
    return c;
}

void paintChip(QPainter* p, const QRect& r, const QColor& fill, const QColor& border)
{
    // A border colour with alpha 0 stands for no border.
    p->setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

}  // namespace

// The model is not owned and is read without a null check, so it must be given and outlive the
// delegate. The parent should be the view, which cardWidth() asks for its width.
TransferOrderCardDelegate::TransferOrderCardDelegate(const TransferOrderListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

int TransferOrderCardDelegate::cardWidth(const QStyleOptionViewItem& option) const
{
    // An option without a width would make each card seem too narrow. The viewport's width is used
    // then, or 600 if the parent is not a view.
    if (option.rect.width() > 0) return option.rect.width();
    const auto* view = qobject_cast<const QAbstractItemView*>(parent());
    return view ? view->viewport()->width() : 600;
}

QSize TransferOrderCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = cardWidth(option);
    const bool below = buttonsBelow(width, option.font, model_->orderAt(index.row()), *model_);
    // 64 px for one row, 104 with the button row. The choice must come out as in paint(), or the
    // buttons would be drawn outside the item.
    return {width, kTransferCardHeight + 8 + (below ? kTransferButtonRow : 0)};
}

void TransferOrderCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto& order = model_->orderAt(index.row());
    const QColor tone = TransferStatusStyle::color(order.status);
    const QRect card = cardRect(option);
    const bool below = buttonsBelow(card.width(), option.font, order, *model_);
    // Mirrors a rectangle within the card. Everything in the information row goes through it just
    // before drawing, so x can grow from left to right in both directions.
    const auto vis = [&](const QRect& r) { return QStyle::visualRect(option.direction, card, r); };
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(appColors().border, 1));
    p->setBrush(QGuiApplication::palette().color(QPalette::Base));
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    int x = card.left() + 12;
    const int mid = card.top() + kTransferCardHeight / 2;
    const QRect tile(x, mid - 16, 32, 32);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(tone, 0.2));
    p->drawRoundedRect(vis(tile), 8, 8);
    // 6 px less on each side turns the 32 px tile into the icon's 20 px, so the pixmap is not
    // scaled.
    p->drawPixmap(vis(tile.adjusted(6, 6, -6, -6)), MaterialIcons::pixmap(0xe8d4, tone, 20));
    x = tile.right() + 12;

    const QFont number = sized(option.font, 14, QFont::DemiBold);
    p->setFont(number);
    p->setPen(QGuiApplication::palette().color(QPalette::Text));
    const int numberWidth = QFontMetrics(number).horizontalAdvance(order.transferNumber);
    // 2 px wider than measured, to leave the last digit some room.
    p->drawText(vis(QRect(x, card.top(), numberWidth + 2, kTransferCardHeight)), Qt::AlignVCenter | Qt::AlignLeft,
                order.transferNumber);
    x += numberWidth + 12;

    const QFont chipFont = sized(option.font, 9, QFont::Bold);
    const QString chipText = TransferStatusStyle::cardChipText(order.status);
    const QRect chip(x, mid - 10, QFontMetrics(chipFont).horizontalAdvance(chipText) + 16, 20);
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    paintChip(p, vis(chip), withAlpha(tone, 0.15), QColor(0, 0, 0, 0));
    p->setFont(chipFont);
    // The status tone deepened until its small bold text reads on its own tint.
    p->setPen(readableTone(tone, toneOver(withAlpha(tone, 0.15), base)));
    p->drawText(vis(chip), Qt::AlignCenter, chipText);
    x = chip.right() + 10;

    const QFont routeFont = sized(option.font, 11, QFont::Normal);
    const QString from = model_->warehouseLabel(order.sourceWarehouseId);
    const QString to = model_->warehouseLabel(order.destinationWarehouseId);
    const QFontMetrics rm(routeFont);
    const QRect route(x, mid - 11, rm.horizontalAdvance(from) + rm.horizontalAdvance(to) + 16 + 14 + 16, 22);
    paintChip(p, vis(route), appColors().surfaceVariant, QColor(0, 0, 0, 0));
    p->setFont(routeFont);
    p->setPen(appColors().textSecondary);
    const QRect fromRect(route.left() + 8, route.top(), rm.horizontalAdvance(from), route.height());
    p->drawText(vis(fromRect), Qt::AlignCenter, from);
    const QRect arrow(fromRect.right() + 8, mid - 7, 14, 14);
    // visualRect moves the arrow but does not flip its picture, so right to left needs the other
    // glyph.
    p->drawPixmap(vis(arrow), MaterialIcons::pixmap(option.direction == Qt::RightToLeft ? 0xe5c4 : 0xe5c8,
                                                    appColors().textSecondary, 14));
    p->drawText(vis(QRect(arrow.right() + 8, route.top(), rm.horizontalAdvance(to), route.height())), Qt::AlignCenter,
                to);

    const auto actions = TransferStatusStyle::actions(order.status);
    // In the same order as actions, so one index serves both in the loop.
    const auto rects = buttonRects(option, actions, below);
    const bool busy = model_->isBusy(order.id);
    const QFont label = sized(option.font, 11, QFont::DemiBold);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto& a = actions[i];
        // The fill may let the card show through, so the text colour is matched to the fill as it
        // looks on the base colour.
        const QColor readable = readableTone(a.foreground, toneOver(a.fill, base));
        // Busy fades icon and label only; fill, border and position stay as they were.
        const QColor fg = busy ? withAlpha(readable, 0.4) : readable;
        paintChip(p, rects[i], a.fill, withAlpha(a.foreground, 0.3));
        const QRect inner = rects[i].adjusted(7, 0, -7, 0);
        const QRect icon(inner.left(), rects[i].center().y() - 6, 14, 14);
        // Mirrored within the button and not the card, because the button's own rectangle is in
        // its final place already.
        p->drawPixmap(QStyle::visualRect(option.direction, rects[i], icon), MaterialIcons::pixmap(a.icon, fg, 14));
        p->setFont(label);
        p->setPen(fg);
        // Starts 18 px in, past the 14 px icon and its 4 px gap.
        p->drawText(QStyle::visualRect(option.direction, rects[i], inner.adjusted(18, 0, 0, 0)),
                    Qt::AlignVCenter | Qt::AlignLeft, a.label);
    }
    p->restore();
}

int TransferOrderCardDelegate::hitTest(const QStyleOptionViewItem& option, const QModelIndex& index,
                                       const QPoint& point) const
{
    // -2 means outside the card, in the 4 px strips between cards; -1 means the card but no
    // button; 0 and up is the place in the status's action list.
    if (!cardRect(option).contains(point)) return -2;
    const auto& order = model_->orderAt(index.row());
    const QRect card = cardRect(option);
    const auto rects = buttonRects(option, TransferStatusStyle::actions(order.status),
                                   buttonsBelow(card.width(), option.font, order, *model_));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(point)) return int(i);
    }
    return -1;
}

bool TransferOrderCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    // Acts on release only, so one click gives one signal. Other events return false and are left
    // to the view.
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid()) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const int hit = hitTest(option, index, mouse->position().toPoint());
    // The number sent is an index into TransferStatusStyle::actions() for the order's status, so
    // the receiver has to look it up with that same status.
    if (hit >= 0) emit actionTapped(index.row(), hit);
    else if (hit == -1) emit cardTapped(index.row());
    // A click in the strip between cards is reported as not handled.
    return hit != -2;
}

}  // namespace orvo

#include "moc_transfer_order_card_delegate.cpp"
