/*
 * Draws the rows of a grouped document list as cards or group headers, and turns mouse releases on
 * them into signals. The model must be an OrdersProxyModel: a row with an invoice is a card, a row
 * with a group is a header. A card's state is asked anew through stateOf_ whenever it is measured,
 * painted, clicked or hovered for a tooltip. Painting, clicks and tooltips take their rectangles
 * from layoutOf, and sizeHint shares its test for a second row of buttons, so height, picture and
 * click areas follow from the same sums.
 */
#include "app/widgets/document_list/order_card_delegate.h"

#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>

namespace orvo {

namespace {

// The card without the gap under it. Roomy and compact cards both leave kRowHeight inside their
// padding: 72 - 2 × 12 = 48, and 60 - 2 × 6 = 48. Change one of these figures and the paddings in
// partsOf and the heights in sizeHint have to follow.
constexpr int kCardHeight = 72;
constexpr int kButton = 40;
constexpr int kRowHeight = 48;  // the card's first row, inside its padding
// A button and the 6 pixels between it and the first row.
constexpr int kWrappedRow = kButton + 6;
// The 22 pixel selection mark and 10 pixels of gap before the tile.
constexpr int kMarkWidth = 32;
constexpr int kNameRoom = 140;  // at most this much of the name is kept whole
constexpr int kLongPressMs = 500;

// The percentage replaces the alpha held in `value`, so the default gives an opaque colour
// whatever that alpha was. The division is whole: 10 percent is 10 * 255 / 100 = 25.
QColor argb(quint32 value, int alphaPercent = 100)
{
    QColor c = QColor::fromRgba(value);
    c.setAlpha(alphaPercent * 255 / 100);
    return c;
}

// Sets the alpha rather than scaling it: tinting an already tinted colour gives the last
// percentage, not the product of the two.
QColor tinted(const QColor& color, int alphaPercent)
{
    QColor c = color;
    c.setAlpha(alphaPercent * 255 / 100);
    return c;
}

QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The pixmap is made for the device's pixel ratio but drawn into a box of `size` logical pixels,
// so it stays sharp on a scaled screen. QRect::center() rounds down, hence the + 1: in a 40 pixel
// box starting at 0 the centre is 19, and an icon of 20 starts at 19 - 10 + 1 = 10, with 10 pixels
// on both sides.
void drawIcon(QPainter* painter, char16_t icon, const QColor& color, const QRect& box, int size)
{
    const QPixmap pixmap = MaterialIcons::pixmap(icon, color, size, painter->device()->devicePixelRatioF());
    const QPoint at(box.center().x() - size / 2 + 1, box.center().y() - size / 2 + 1);
    painter->drawPixmap(QRect(at, QSize(size, size)), pixmap);
}

// Leaves its pen and brush set on the painter, so text drawn afterwards needs its own setPen.
void fillRounded(QPainter* painter, const QRectF& rect, qreal radius, const QBrush& fill, const QPen& pen)
{
    painter->setPen(pen);
    painter->setBrush(fill);
    painter->drawRoundedRect(rect, radius, radius);
}

// A page is either English or Arabic here: a locale name other than exactly "en" counts as Arabic.
bool arabicPage(const QWidget* widget = nullptr)
{
    return AppLocalizations::of(widget).localeName() != QLatin1String("en");
}

// The card's status words in the page's language.
std::vector<OrderBadge> shown(std::vector<OrderBadge> badges, bool arabic)
{
    // Works on its own copy and changes only the status word; detail and chip stay as they were.
    // The words differ in width between the languages, so measuring has to go through here just as
    // painting does.
    for (OrderBadge& badge : badges) badge.text = OrderCardRules::statusWord(badge.text, arabic);
    return badges;
}

QString chipText(const OrderBadge& badge)
{
    return badge.chipId ? QStringLiteral("#") + badge.chipNumber : QString();
}

// The widths of one badge: the whole pill and its chip (0 without one).
std::pair<int, int> badgeWidths(const QFont& font, const OrderBadge& badge)
{
    // These sums mirror the pieces paintBadges cuts from the pill: 8 of padding at both ends, 15
    // for an icon, the word, the detail, a gap of 4 and the chip. With an icon, a word of 60 and a
    // tappable chip whose text is 40 wide, the pill is 16 + 60 + 15 = 91, the chip 12 + 40 + 14 =
    // 66, and the result {161, 66}. A piece changed in one place must change in the other.
    const QFontMetrics bold(sized(font, 10, QFont::Bold));
    int width = 16 + bold.horizontalAdvance(badge.text) + (badge.icon ? 15 : 0);
    if (!badge.detail.isEmpty()) width += QFontMetrics(sized(font, 9)).horizontalAdvance(QStringLiteral(" • ") + badge.detail);
    int chip = 0;
    if (badge.chipId) chip = 12 + bold.horizontalAdvance(chipText(badge)) + (badge.tappable ? 14 : 0);
    return {width + (chip ? chip + 4 : 0), chip};
}

QString amountCaption(const OrderCardState& state, const Invoice& invoice)
{
    // A label given by the state wins even when it is empty; an empty one leaves the amount
    // without a caption.
    if (state.amountLabel) return *state.amountLabel;
    return OrderCardRules::amountCaption(invoice, arabicPage());
}

char16_t typeIcon(OrderType type)
{
    // Without a default label a compiler can warn about a type that has no case; the icon after
    // the switch serves values outside the enumeration.
    switch (type) {
    case OrderType::posOrder: return 0xf17e;
    case OrderType::salesOrder: return 0xf05b;
    case OrderType::purchaseOrder: return 0xe8cc;
    case OrderType::quotation: return 0xe873;
    case OrderType::subscriptionOrder: return 0xe064;
    case OrderType::deliveryOrder: return 0xe558;
    case OrderType::salesReturn: return 0xe860;
    case OrderType::purchaseReturn: return 0xe860;
    case OrderType::creditNote: return 0xef6e;
    case OrderType::stockAdjustment: return 0xe1a1;
    }
    return 0xe8b0;
}

QColor accentOf(const Invoice& invoice, const QPalette& palette)
{
    // The theme is judged by the colour cards stand on: a base lightness under 128 of 255 counts
    // as dark. Only a POS order changes its accent there; the other types keep one colour in both
    // themes.
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    if (invoice.orderType == OrderType::posOrder && dark) return argb(0xFF9E9E9E);
    return argb(orderTypeColor(invoice.orderType));
}

}  // namespace

// `stateOf` is kept for the delegate's whole life and runs during painting and measuring, so what
// it captures must live as long as the delegate, and it should answer quickly.
OrderCardDelegate::OrderCardDelegate(StateOf stateOf, QObject* parent)
    : QStyledItemDelegate(parent), stateOf_(std::move(stateOf))
{
}

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    // Asked for every row of a grouped list: only what tells a header from a
    // card, never the card's whole state. The view stretches rows to its width.
    if (index.data(OrdersProxyModel::IsHeaderRole).toBool()) return {200, kHeaderHeight};
    // The card plus the gap below it: 72 + 8 = 80, or 60 + 4 = 64 when compact. partsOf takes the
    // same gap and padding off again by state.compact, so compact_ and the state have to agree for
    // the first row to come out 48 high.
    const int height = compact_ ? kCardHeight - 12 + 4 : kCardHeight + 8;
    // Only a narrow list can need a second row of buttons; a wide one keeps
    // asking nothing of the card's state.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The viewport's width is what the rows will really be given. The height depends on it, so a
    // view that changes width has to ask for its size hints again.
    const int width = view ? view->viewport()->width() : option.rect.width();
    if (width <= 0 || width >= kAlwaysOneRow) return {200, height};
    const auto* proxy = qobject_cast<const OrdersProxyModel*>(index.model());
    const Invoice* invoice = proxy ? proxy->invoiceAt(index.row()) : nullptr;
    if (!invoice) return {200, height};
    const QRect rect(0, 0, width, height);
    // Only the width of `rect` matters to the wrap test, so it can be asked before the final
    // height is known. A wrapped card takes 80 + 46 = 126 pixels, a compact one 64 + 46 = 110.
    return {200, height + (buttonsWrap(rect, *invoice, stateOf_(*invoice)) ? kWrappedRow : 0)};
}

// Tells whether the buttons, left on the first row, would take room that the number, badges, name
// and date need. It calls partsOf and not layoutOf, because layoutOf itself depends on this
// answer.
bool OrderCardDelegate::buttonsWrap(const QRect& rect, const Invoice& invoice, const OrderCardState& state) const
{
    const auto buttons = OrderCardRules::buttons(invoice, state.callbacks);
    if (buttons.empty()) return false;
    const Parts parts = partsOf(rect, invoice, state);
    // Counted as if the selection marks were shown, so entering selection
    // mode never needs another height.
    const int start = parts.textStart + (state.isSelectionMode ? 0 : kMarkWidth);
    // Each button costs its 40 pixels and a gap of 6, and 4 stay free before them, as in layoutOf.
    // In a roomy row 500 wide with an amount box of 120, the text runs from 72 to 350; two buttons
    // leave 350 - 92 - (72 + 32) - 4 = 150. If titleNeed asks for 200, the buttons wrap.
    const int room = parts.textEnd - int(buttons.size()) * (kButton + 6) - start - 4;
    return room < titleNeed(invoice, state);
}

// The width the two text lines must have before buttons may stand beside them: the wider of number
// with badges and name with date. The gaps and icon widths repeat those of paintCard, paintBadges
// and paintDetails.
int OrderCardDelegate::titleNeed(const Invoice& invoice, const OrderCardState& state) const
{
    const QFont font = QApplication::font();
    int id = QFontMetrics(sized(font, 15, QFont::Bold)).horizontalAdvance(QStringLiteral("#") + invoice.number());
    // The badges after the number too: a status that finds no room is not drawn at all.
    for (const OrderBadge& badge : shown(OrderCardRules::lineBadges(invoice, state.callbacks.salesOrderTap,
                                                                    state.compactBadges, state.linkedNumber, state.syncHeld),
                                         arabicPage())) {
        id += 8 + badgeWidths(font, badge).first;
    }
    // The date whole after the name: "2025-…" tells nothing.
    const QFontMetrics small(sized(font, 11));
    const int date = 16 + small.horizontalAdvance(OrderCardRules::dateText(invoice)) + 3;
    if (state.hideCustomer) return std::max(id + 4, date);
    // Icon, text and the slack the details line gives a name.
    const int name = 16 + small.horizontalAdvance(invoice.customer.name) + 3;
    // A number line of 110, a name of 200 and a date of 80 give max(114, 140 + 10 + 80) = 230. A
    // long name counts as 140 at most, so it alone cannot push the buttons down on a card with
    // plenty of room; paintDetails elides what does not fit.
    return std::max(id + 4, std::min(name, kNameRoom) + 10 + date);
}

// Places what does not depend on the buttons, always from left to right; layoutOf mirrors the
// result. The tile is measured from the left and the cancelled pill and amount from the right, and
// the text gets what lies between textStart and textEnd. `mark` and `cancelled` stay null when the
// card has none, which is how the painting code knows to skip them.
OrderCardDelegate::Parts OrderCardDelegate::partsOf(const QRect& rect, const Invoice& invoice,
                                                    const OrderCardState& state) const
{
    Parts p;
    const int margin = state.compact ? 4 : 8;
    const int pad = state.compact ? 6 : 12;
    p.card = rect.adjusted(8, 0, -8, -margin);
    p.inner = p.card.adjusted(12, pad, -pad, -pad);
    // The middle of the first row, not of the card: on a wrapped card the number, tile and amount
    // stay where they are and only the buttons go below.
    p.cy = p.inner.top() + kRowHeight / 2 - 1;
    int x = p.inner.left();
    if (state.isSelectionMode) {
        p.mark = QRect(x, p.cy - 11, 22, 22);
        x += kMarkWidth;
    }
    p.tile = QRect(x, p.cy - 20, 40, 40);
    p.textStart = x + 52;
    // One past the last pixel, since QRect::right() is the last pixel itself; widths can then be
    // subtracted directly.
    int right = p.inner.right() + 1;
    if (OrderCardRules::showsTrailingCancelled(invoice)) {
        p.cancelled = QRect(right - 104, p.cy - 20, 104, 40);
        // The pill's 104 pixels and a gap of 8 before the amount.
        right -= 112;
    }
    const QFont font = QApplication::font();
    const QString caption = amountCaption(state, invoice);
    // The 24 is the padding of 12 that paintAmount takes off at both sides. Amount and caption use
    // the same sizes and the same ": " as there, so the two texts exactly share the box: 80 and 40
    // wide, they need 144.
    const int amountWidth =
        24 + QFontMetrics(sized(font, 16, QFont::Bold)).horizontalAdvance(OrderCardRules::amountText(invoice, state.amountOverride)) +
        (caption.isEmpty() ? 0 : QFontMetrics(sized(font, 12)).horizontalAdvance(caption + QStringLiteral(": ")));
    p.amount = QRect(right - amountWidth, p.cy - 20, amountWidth, 40);
    p.textEnd = right - amountWidth - 10;
    return p;
}

// The one source of a card's rectangles, already mirrored for a right-to-left list. `rect` is the
// whole row with its gaps, as the view passes it in option.rect.
OrderCardLayout OrderCardDelegate::layoutOf(const QRect& rect, const Invoice& invoice, const OrderCardState& state,
                                            Qt::LayoutDirection direction) const
{
    const Parts p = partsOf(rect, invoice, state);
    OrderCardLayout l;
    l.card = p.card;
    l.mark = p.mark;
    l.tile = p.tile;
    l.amount = p.amount;
    l.cancelled = p.cancelled;
    const auto buttons = OrderCardRules::buttons(invoice, state.callbacks);
    // Too narrow for the buttons beside the number and name: they take a row
    // of their own under the first, lined up with its end.
    const bool wrap = p.inner.height() >= kRowHeight + kWrappedRow && buttonsWrap(rect, invoice, state);
    int right = wrap ? p.inner.right() + 1 : p.textEnd;
    const int top = wrap ? p.inner.top() + kRowHeight + 6 : p.cy - 20;
    // Buttons are set from the end backwards, yet inserted at the front, so the list keeps the
    // order of the rules. With textEnd at 350, two of them start at 310 and 264, and `right` ends
    // at 258.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        l.buttons.insert(l.buttons.begin(), {*it, QRect(right - kButton, top, kButton, kButton)});
        right -= kButton + 6;
    }
    // Wrapped buttons free the first row for the text. With textStart at 72 and textEnd at 350,
    // the title is 258 - 72 - 4 = 182 wide beside two buttons, and 350 - 72 - 4 = 274 above them.
    const int end = wrap ? p.textEnd : right;
    const int width = std::max(0, end - p.textStart - 4);
    l.title = QRect(p.textStart, p.cy - 22, width, 22);
    l.details = QRect(p.textStart, p.cy + 3, width, 18);
    // Mirrored inside the card, not the row, after all sums are done. The painting helpers and
    // chipRect receive mirrored boxes and must not mirror them a second time; they only choose the
    // side to start from.
    if (direction == Qt::RightToLeft) {
        const auto flip = [&](QRect& r) { if (!r.isNull()) r = QStyle::visualRect(direction, l.card, r); };
        for (QRect* r : {&l.mark, &l.tile, &l.title, &l.details, &l.amount, &l.cancelled}) flip(*r);
        for (auto& [button, r] : l.buttons) flip(r);
    }
    return l;
}

// Finds the click area of the linked document's chip, or nothing when the first badge has no
// tappable one; later badges are not looked at. The place is worked out again from the number's
// width, the gap of 8 and badgeWidths, not remembered from painting, so a change to the badge line
// in paintBadges has to be carried over here.
std::optional<QRect> OrderCardDelegate::chipRect(const QRect& rect, const Invoice& invoice,
                                                 const OrderCardState& state, Qt::LayoutDirection direction) const
{
    const auto badges = shown(OrderCardRules::lineBadges(invoice, state.callbacks.salesOrderTap, state.compactBadges, state.linkedNumber, state.syncHeld), arabicPage());
    if (badges.empty() || !badges.front().tappable) return std::nullopt;
    const OrderCardLayout l = layoutOf(rect, invoice, state, direction);
    const QFont font = QApplication::font();
    const int idWidth = QFontMetrics(sized(font, 15, QFont::Bold)).horizontalAdvance(QStringLiteral("#") + invoice.number());
    const auto [width, chip] = badgeWidths(font, badges.front());
    // With the title at 72 and a number 60 wide the badge starts at 140; a pill of 161 with a chip
    // of 66 puts the click area at 140 + 161 - 66 - 4 = 231.
    const int start = l.title.left() + idWidth + 8;
    QRect r(start + width - chip - 4, l.title.top() + 3, chip, 16);
    if (direction == Qt::RightToLeft) r = QRect(l.title.right() - idWidth - 8 - width + 4, l.title.top() + 3, chip, 16);
    return r;
}

void OrderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* proxy = qobject_cast<const OrdersProxyModel*>(index.model());
    const Invoice* invoice = proxy ? proxy->invoiceAt(index.row()) : nullptr;
    // The helpers change pen, brush and font without putting them back; the save and restore
    // around them keep that from reaching the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (invoice) paintCard(painter, option, *invoice);
    else paintGroupHeader(painter, option, index);
    painter->restore();
}

// Paints from back to front: shadow, card, mark and tile, text, buttons, amount. The order matters
// because the tints are translucent and mix with what is already there.
void OrderCardDelegate::paintCard(QPainter* painter, const QStyleOptionViewItem& option, const Invoice& invoice) const
{
    const OrderCardState state = stateOf_(invoice);
    const OrderCardLayout l = layoutOf(option.rect, invoice, state, option.direction);
    const QPalette& pal = option.palette;
    const QColor accent = accentOf(invoice, pal);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool cancelled = OrderCardRules::isCancelled(invoice);
    const bool dark = pal.color(QPalette::Base).lightness() < 128;

    QColor background = pal.color(QPalette::Base);
    // Selection wins over the cancelled look, and below it wins over hovering, so a selected card
    // looks the same under the mouse.
    if (state.isSelected) background = tinted(pal.color(QPalette::Highlight), 8);
    else if (cancelled) background = dark ? pal.color(QPalette::AlternateBase) : argb(order_colors::subtleBackground);
    QPen border(dark ? pal.color(QPalette::Mid) : argb(order_colors::borderGrey), 1);
    if (state.isSelected) border = QPen(pal.color(QPalette::Highlight), 2);
    else if (hovered) border = QPen(tinted(accent, 40), 2);
    // The shadow is the card's own shape moved 2 pixels down, into the gap under the card.
    fillRounded(painter, QRectF(l.card).translated(0, 2), 12, QColor(0, 0, 0, 10), Qt::NoPen);
    // A selected card is first filled with the opaque base colour and tinted in a second pass; the
    // 8 percent tint alone would let the shadow show through. The half pixel inset keeps a one
    // pixel border crisp under antialiasing.
    fillRounded(painter, QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), 12,
                state.isSelected ? QBrush(pal.color(QPalette::Base)) : QBrush(background), border);
    if (state.isSelected) fillRounded(painter, QRectF(l.card).adjusted(1, 1, -1, -1), 12, background, Qt::NoPen);
    // The ground as painted: a selected card's tint lies over the base colour,
    // and its shades are read against the mix, not the tint at full strength.
    const QColor ground = toneOver(background, pal.color(QPalette::Base));

    if (!l.mark.isNull()) {
        drawIcon(painter, state.isSelected ? 0xe86c : 0xe836,
                 state.isSelected ? pal.color(QPalette::Highlight) : argb(order_colors::secondaryGrey), l.mark, 22);
    }
    fillRounded(painter, l.tile, 10, tinted(accent, 12), Qt::NoPen);
    drawIcon(painter, typeIcon(invoice.orderType), accent, l.tile, 20);

    // Line 1: the number, then the badges.
    const QFont idFont = sized(option.font, 15, QFont::Bold);
    // Isolated: after Arabic the "#" would be drawn at the number's end.
    const QString idText = figureInLine(QStringLiteral("#") + invoice.number(), option.direction == Qt::RightToLeft);
    painter->setFont(idFont);
    painter->setPen(pal.color(QPalette::Text));
    // Absolute: in a right-to-left program the painter would mirror a plain right alignment back to the left.
    const Qt::Alignment start = Qt::AlignAbsolute | (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    painter->drawText(l.title, Qt::AlignVCenter | start, idText);
    QRect badgeLine = l.title;
    // The 8 pixels before the first badge are also counted in titleNeed and chipRect.
    const int idWidth = QFontMetrics(idFont).horizontalAdvance(idText) + 8;
    if (option.direction == Qt::RightToLeft) badgeLine.setRight(badgeLine.right() - idWidth);
    else badgeLine.setLeft(badgeLine.left() + idWidth);
    paintBadges(painter, option, badgeLine,
                shown(OrderCardRules::lineBadges(invoice, state.callbacks.salesOrderTap, state.compactBadges, state.linkedNumber, state.syncHeld),
                      arabicPage(option.widget)),
                ground);
    paintDetails(painter, option, l.details, invoice, state);

    for (const auto& [button, r] : l.buttons) {
        struct Look {
            quint32 color;
            char16_t icon;
        };
        // Indexed by the button's numeric value: there must be an entry for every OrderCardButton,
        // in the order of the enumeration, as in buttonName. A new button needs a line in both
        // tables, or the lookup runs past their end.
        static const Look looks[] = {{order_colors::warningOrange, 0xe3c9}, {order_colors::errorRed, 0xe5c9},
                                     {order_colors::purple, 0xe86c},        {order_colors::lightBlue, 0xe8ad},
                                     {order_colors::successGreen, 0xe870},  {order_colors::successGreen, 0xe86c},
                                     {order_colors::infoBlue, 0xe179}};
        // A copy, so the waiting icon set below does not stay in the shared table.
        Look look = looks[int(button)];
        if (button == OrderCardButton::confirm && state.isConfirming) look.icon = 0xe88b;
        fillRounded(painter, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, argb(look.color, 10),
                    QPen(argb(look.color, 30), 1));
        drawIcon(painter, look.icon, argb(look.color), r, 18);
    }
    paintAmount(painter, option, l.amount, invoice, state);
    if (!l.cancelled.isNull()) {
        // Drawn as a list of one badge, so the rule of paintBadges holds: if the word with its 31
        // pixels of padding and icon is wider than the pill's 104, nothing is drawn.
        const QRect pill(l.cancelled.left(), l.cancelled.center().y() - 11, l.cancelled.width(), 22);
        paintBadges(painter, option, pill,
                    shown({OrderBadge{QStringLiteral("CANCELLED"), order_colors::softRed, 0xe5c9}}, arabicPage(option.widget)),
                    ground);
    }
}

// Lays badges from the line's start towards its end and returns the rectangles of those it drew.
// `background` must be the opaque colour under the line, since the text shades are chosen against
// it.
std::vector<QRect> OrderCardDelegate::paintBadges(QPainter* painter, const QStyleOptionViewItem& option,
                                                  const QRect& line, const std::vector<OrderBadge>& badges,
                                                  const QColor& background) const
{
    std::vector<QRect> rects;
    const bool rtl = option.direction == Qt::RightToLeft;
    // The running edge where the next badge starts; it moves right, or left in a right-to-left
    // list.
    int x = rtl ? line.right() : line.left();
    const QFont bold = sized(option.font, 10, QFont::Bold);
    const auto fits = [&](int width) { return rtl ? x - width >= line.left() : x + width <= line.right() + 1; };
    // Taken by value because the chip may be dropped for this painting only.
    for (OrderBadge badge : badges) {
        // On a narrow card a chip that only names the linked document gives
        // way, so the status word itself still shows; a tappable one stays whole.
        if (badge.chipId && !badge.tappable && !fits(badgeWidths(option.font, badge).first)) badge.chipId.reset();
        const auto [width, chip] = badgeWidths(option.font, badge);
        // Stops instead of trying the next one: a shorter later badge never stands in for an
        // earlier one, so what is shown is the beginning of the list.
        if (!fits(width)) break;
        const QRect r(rtl ? x - width : x, line.center().y() - 10, width, 20);
        const QColor tone = argb(badge.color);
        // The inset is half the 1.5 pixel pen, which keeps the outline inside the pill's
        // rectangle.
        fillRounded(painter, QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75), 10, tinted(tone, 13),
                    badge.icon ? QPen(tinted(tone, 35), 1.5) : Qt::NoPen);
        // The word in the shade of its tone that reads on the tinted badge:
        // the grey of a credit note did not on the dark theme's card.
        const QColor color = readableTone(tone, toneOver(tinted(tone, 13), background));
        QRect inner = r.adjusted(8, 0, -8, 0);
        // Cuts `w` pixels from the leading end of what is left of the pill, so the order of the
        // calls is the reading order in both directions. For the pill of 161 from badgeWidths, the
        // 145 inside the padding go as 15 + 60 + 4 + 66.
        const auto take = [&](int w) {
            QRect part = rtl ? QRect(inner.right() - w + 1, inner.top(), w, inner.height())
                             : QRect(inner.left(), inner.top(), w, inner.height());
            if (rtl) inner.setRight(inner.right() - w);
            else inner.setLeft(inner.left() + w);
            return part;
        };
        if (badge.icon) drawIcon(painter, badge.icon, color, take(15), 11);
        painter->setFont(bold);
        painter->setPen(color);
        const int textWidth = QFontMetrics(bold).horizontalAdvance(badge.text);
        painter->drawText(take(textWidth), Qt::AlignCenter, badge.text);
        if (!badge.detail.isEmpty()) {
            const QFont small = sized(option.font, 9);
            const QString detail = QStringLiteral(" • ") + badge.detail;
            painter->setFont(small);
            painter->setPen(tinted(color, 75));
            painter->drawText(take(QFontMetrics(small).horizontalAdvance(detail)), Qt::AlignCenter, detail);
        }
        if (chip) {
            take(4);
            const QRect c = take(chip).adjusted(0, 2, 0, -2);
            // A tappable chip takes the highlight colour to stand out as a link; one that only
            // names a document keeps the badge's shade.
            const QColor chipColor = badge.tappable ? option.palette.color(QPalette::Highlight) : color;
            fillRounded(painter, c, 8, tinted(chipColor, 15), Qt::NoPen);
            painter->setFont(bold);
            painter->setPen(chipColor);
            // 18 pixels on the trailing side hold the link icon: a tappable chip of 66 leaves 66 -
            // 6 - 18 = 42 for a text of 40.
            QRect textBox = c.adjusted(6, 0, badge.tappable ? -18 : -6, 0);
            if (rtl && badge.tappable) textBox = c.adjusted(18, 0, -6, 0);
            painter->drawText(textBox, Qt::AlignCenter, chipText(badge));
            if (badge.tappable) {
                const QRect iconBox = rtl ? QRect(c.left() + 4, c.top(), 12, c.height())
                                          : QRect(c.right() - 15, c.top(), 12, c.height());
                drawIcon(painter, 0xe89e, chipColor, iconBox, 11);
            }
        }
        rects.push_back(r);
        x += rtl ? -(width + 8) : width + 8;
    }
    return rects;
}

// Fills the second line with icon and text pairs until the room runs out. The order of `items` is
// therefore their priority: customer and date come first, and the discount is the first to go on a
// narrow card.
void OrderCardDelegate::paintDetails(QPainter* painter, const QStyleOptionViewItem& option, const QRect& line,
                                     const Invoice& invoice, const OrderCardState& state) const
{
    struct Item {
        char16_t icon;
        QString text;
        QColor color;
        bool bold = false;
    };
    std::vector<Item> items;
    const QColor grey = argb(order_colors::secondaryGrey);
    if (!state.hideCustomer) {
        QString name = invoice.customer.name;
        if (!state.studentName.isEmpty()) name += QStringLiteral(" • ") + state.studentName;
        items.push_back({0xe7fd, name, option.palette.color(QPalette::Text)});
    }
    items.push_back({0xe935, OrderCardRules::dateText(invoice), argb(order_colors::lightBlue)});
    if (!state.hideItemCount) items.push_back({0xf1cc, OrderCardRules::itemCountText(invoice, arabicPage(option.widget)), grey});
    if (const auto code = OrderCardRules::deliveryCode(invoice)) items.push_back({0xef6b, *code, argb(order_colors::lightBlue)});
    if (const auto off = OrderCardRules::discountText(invoice, arabicPage(option.widget))) items.push_back({0xe54e, *off, argb(order_colors::successGreen), true});

    const bool rtl = option.direction == Qt::RightToLeft;
    int x = rtl ? line.right() : line.left();
    for (const Item& item : items) {
        const QFont font = sized(option.font, 11, item.bold ? QFont::Bold : QFont::Normal);
        const int room = rtl ? x - line.left() : line.right() - x;
        // Under 40 pixels an icon would have at most a few letters beside it, so this item and the
        // rest are left out.
        if (room < 40) break;
        // A little slack: whole-pixel advances can fall short of the shaped width.
        const int textWidth = std::min(QFontMetrics(font).horizontalAdvance(item.text) + 3, room - 16);
        const QRect iconBox(rtl ? x - 12 : x, line.top(), 12, line.height());
        drawIcon(painter, item.icon, item.color, iconBox, 12);
        const QRect textBox(rtl ? x - 16 - textWidth : x + 16, line.top(), textWidth, line.height());
        painter->setFont(font);
        painter->setPen(item.color);
        painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading,
                          QFontMetrics(font).elidedText(item.text, Qt::ElideRight, textWidth));
        // The same icon width of 16 and gap of 10 that titleNeed counts between name and date.
        x += rtl ? -(textWidth + 16 + 10) : textWidth + 16 + 10;
    }
}

// Draws the caption at the start of the box and the amount at its end. partsOf has sized the box
// for both texts, so nothing is elided here.
void OrderCardDelegate::paintAmount(QPainter* painter, const QStyleOptionViewItem& option, const QRect& box,
                                    const Invoice& invoice, const OrderCardState& state) const
{
    const QColor accent = accentOf(invoice, option.palette);
    // The grey accent of a POS order is faint on a dark card, so its tints and border are twice as
    // strong there.
    const bool darkPos = invoice.orderType == OrderType::posOrder && option.palette.color(QPalette::Base).lightness() < 128;
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, tinted(accent, darkPos ? 20 : 10));
    gradient.setColorAt(1, tinted(accent, darkPos ? 10 : 5));
    fillRounded(painter, QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 10, gradient,
                QPen(tinted(accent, darkPos ? 40 : 20), 1));
    const QString caption = amountCaption(state, invoice);
    const bool rtl = option.direction == Qt::RightToLeft;
    // Isolated: in an Arabic list "1,500,000 LBP" would read "LBP 1,500,000".
    const QString amount = figureInLine(OrderCardRules::amountText(invoice, state.amountOverride), rtl);
    const QFont captionFont = sized(option.font, 12);
    const QFont amountFont = sized(option.font, 16, QFont::Bold);
    const QRect inner = box.adjusted(12, 0, -12, 0);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
    // The accent and the caption's grey in the shades that read on the amount's tinted box.
    const QColor behind = toneOver(tinted(accent, darkPos ? 20 : 10), option.palette.color(QPalette::Base));
    painter->setFont(amountFont);
    painter->setPen(readableTone(accent, behind));
    // Absolute: the sides are already mirrored here, the painter would mirror them again.
    painter->drawText(inner, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight), amount);
    if (!caption.isEmpty()) {
        painter->setFont(captionFont);
        painter->setPen(readableTone(argb(order_colors::secondaryGrey), behind));
        // What the amount leaves of the box, on the side where reading starts.
        const QRect captionBox = rtl ? inner.adjusted(amountWidth, 0, 0, 0) : inner.adjusted(0, 0, -amountWidth, 0);
        painter->drawText(captionBox, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                          caption + QStringLiteral(": "));
    }
}

// Builds the header from both ends: `from` grows from the leading edge past arrow and session
// icon, `end` from the far edge past the currency chips, and title and count share what remains. A
// row without a group draws nothing.
void OrderCardDelegate::paintGroupHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const auto* proxy = qobject_cast<const OrdersProxyModel*>(index.model());
    const OrderGroup* group = proxy ? proxy->groupAt(index.row()) : nullptr;
    if (!group) return;
    const QPalette& pal = option.palette;
    const QRect r = option.rect.adjusted(8, 2, -8, -6);
    fillRounded(painter, r, 10, pal.color(QPalette::AlternateBase), QPen(pal.color(QPalette::Mid), 1));
    const bool rtl = option.direction == Qt::RightToLeft;
    const bool collapsed = proxy->isCollapsed(group->key);
    // Turns a distance from the leading edge into a rectangle, so the code below is written once
    // for both directions. In a right-to-left list place(10, 20) lies 10 pixels in from the right
    // edge.
    const auto place = [&](int from, int width) {
        return rtl ? QRect(r.right() - from - width, r.top(), width, r.height())
                   : QRect(r.left() + from, r.top(), width, r.height());
    };
    drawIcon(painter, collapsed ? (rtl ? 0xe5cb : 0xe5cc) : 0xe5cf, pal.color(QPalette::Text), place(10, 20), 20);
    // The arrow's 10 of margin and 20 of width, and a gap of 6.
    int from = 36;
    const bool session = proxy->grouping() == OrderGrouping::session;
    QString title = group->key;
    if (session) {
        drawIcon(painter, 0xf17e, pal.color(QPalette::Highlight), place(from, 18), 16);
        from += 24;
        title = group->key == QLatin1String(OrderListFilter::kNoSession)
                    ? noSessionTitle(option.widget)
                    : figureInLine(OrderListFilter::sessionTitle(proxy->invoices(), *group), rtl);
    }
    // Chips from the end: one per currency.
    int end = 10;
    const auto totals = OrderListFilter::totalsByCurrency(proxy->invoices(), group->rows);
    const QFont chipFont = sized(option.font, 12, QFont::DemiBold);
    // Walked backwards because chips are set from the far edge inwards; read from the start, they
    // keep the order of `totals`.
    for (auto it = totals.rbegin(); it != totals.rend(); ++it) {
        // A session's header leaves out currencies whose total is zero or negative; other
        // groupings show them.
        if (session && it->total <= 0) continue;
        const QString text = figureInLine(CurrencyService::formatCurrency(it->currency, it->total), rtl);
        const int w = QFontMetrics(chipFont).horizontalAdvance(text) + 20;
        const QRect chip = place(r.width() - end - w, w).adjusted(0, 10, 0, -10);
        const QColor chipColor = argb(order_colors::mediumBlue);
        fillRounded(painter, chip, 9, tinted(chipColor, 14), Qt::NoPen);
        painter->setFont(chipFont);
        painter->setPen(chipColor);
        painter->drawText(chip, Qt::AlignCenter, text);
        end += w + 6;
    }
    const QString label = groupCountLabel(option.widget, int(group->rows.size()));
    const QFont labelFont = sized(option.font, 12);
    const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(label);
    const QFont titleFont = sized(option.font, 14, QFont::Bold);
    // Only the title gives way, never the count. A header 600 wide with `from` at 60, `end` at 116
    // and a label of 70 leaves 600 - 60 - 116 - 70 - 12 = 342. The floor of 20 keeps the width
    // positive when the chips fill the header.
    const int room = std::max(20, r.width() - from - end - labelWidth - 12);
    const QString shown = QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, room);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(shown);
    painter->setFont(titleFont);
    painter->setPen(pal.color(QPalette::Text));
    painter->drawText(place(from, titleWidth + 2), Qt::AlignVCenter | Qt::AlignLeading, shown);
    painter->setFont(labelFont);
    painter->setPen(argb(order_colors::secondaryGrey));
    painter->drawText(place(from + titleWidth + 8, labelWidth + 2), Qt::AlignVCenter | Qt::AlignLeading, label);
}

// Acts on the release; the press only notes its row and time and is left to the view. The signals
// carry the row in the proxy model, headers included, not an index into the invoices.
bool OrderCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    const auto* proxy = qobject_cast<const OrdersProxyModel*>(model);
    if (!proxy) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        pressed_.start();
        pressedRow_ = index.row();
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Invoice* invoice = proxy->invoiceAt(index.row());
    if (!invoice) {
        // Reached before the buttons and the hold time are looked at, so any mouse button's
        // release on a header counts as a tap.
        if (const OrderGroup* group = proxy->groupAt(index.row())) emit groupHeaderTapped(group->key);
        return true;
    }
    const OrderCardState state = stateOf_(*invoice);
    const QPoint pos = mouse->position().toPoint();
    const OrderCardLayout l = layoutOf(option.rect, *invoice, state, option.direction);
    // The gaps around the card belong to the row but not to the card.
    if (!l.card.contains(pos)) return false;
    // A long press is known only at release, and only on the row where it began: 600 ms on one row
    // is held, 600 ms ending on another is not.
    const bool held = pressedRow_ == index.row() && pressed_.isValid() && pressed_.elapsed() >= kLongPressMs;
    pressedRow_ = -1;
    // Tested before the buttons, so holding or right-clicking over a button or chip means the
    // whole card and does not set off the action beneath.
    if (mouse->button() == Qt::RightButton || held) {
        emit cardLongPressed(index.row());
        return true;
    }
    if (mouse->button() != Qt::LeftButton) return false;
    for (const auto& [button, r] : l.buttons) {
        if (!r.contains(pos)) continue;
        // While a confirmation runs, the click is swallowed: it neither confirms twice nor falls
        // through to cardTapped.
        if (!(button == OrderCardButton::confirm && state.isConfirming)) emit buttonPressed(index.row(), button);
        return true;
    }
    // Checked after the buttons and before the card, since the chip lies inside the card and would
    // otherwise open it.
    if (const auto chip = chipRect(option.rect, *invoice, state, option.direction); chip && chip->contains(pos)) {
        emit salesOrderChipTapped(index.row());
        return true;
    }
    emit cardTapped(index.row());
    return true;
}

// The page's language, not the view's locale: the list keeps the system's
// locale, so an Arabic page wrote "(Orders 1)".
QString OrderCardDelegate::groupCountLabel(const QWidget* view, int documents)
{
    // The count is written in plain digits whatever the locale, as "(Orders 3)".
    return QStringLiteral("(%1 %2)").arg(arabicPage(view) ? QStringLiteral("الطلبات") : QStringLiteral("Orders")).arg(documents);
}

QString OrderCardDelegate::noSessionTitle(const QWidget* view)
{
    return arabicPage(view) ? QStringLiteral("بدون جلسة") : QStringLiteral("No Session");
}

QString OrderCardDelegate::buttonName(OrderCardButton button, bool arabic)
{
    // Each pair is English, then Arabic, in the order of the enumeration. The text is UTF-8 in the
    // source, hence fromUtf8.
    static const char* const names[][2] = {{"Edit", "تعديل"},
                                           {"Cancel", "إلغاء"},
                                           {"Confirm", "تأكيد"},
                                           {"Print", "طباعة"},
                                           {"Add Payment", "إضافة دفعة"},
                                           {"Mark as Paid", "تحديد كمدفوع"},
                                           {"Receive Products", "استلام المنتجات"}};
    return QString::fromUtf8(names[int(button)][arabic ? 1 : 0]);
}

// Names the icon-only buttons. A tooltip request elsewhere on a card, on a header, or for another
// model goes to the base class, as do other help events.
bool OrderCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    const auto* proxy = qobject_cast<const OrdersProxyModel*>(index.model());
    const Invoice* invoice = proxy ? proxy->invoiceAt(index.row()) : nullptr;
    if (event->type() == QEvent::ToolTip && invoice) {
        const OrderCardLayout l = layoutOf(option.rect, *invoice, stateOf_(*invoice), option.direction);
        const bool arabic = AppLocalizations::of(view).localeName() != QLatin1String("en");
        for (const auto& [button, r] : l.buttons)
            if (r.contains(event->pos())) {
                // The rectangle is in the viewport's coordinates, as the layout is; given it, Qt
                // hides the tip once the mouse leaves that button.
                QToolTip::showText(event->globalPos(), buttonName(button, arabic), view->viewport(), r);
                return true;
            }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace orvo

#include "moc_order_card_delegate.cpp"
