/*
 * Paints the rows of the scheduled orders list and tells which button of a card lies under a
 * point. paint branches on the row's kind: group headers, a "more" row, or an order card, which
 * paintCard builds from the start edge inwards with a cursor and from the end edge with the button
 * column. Painting, click lookup and tooltips share buttonsOf and buttonRect, so a button is found
 * where it is drawn. The state_ member steers language, selection, busy orders and the clock;
 * right-to-left layout is worked out by hand from its arabic flag.
 */
#include "app/features/calendar/pages/scheduled_order_card_delegate.h"

#include "app/features/calendar/pages/scheduled_order_palette.h"
#include "app/features/calendar/pages/scheduled_orders_proxy.h"
#include "app/features/calendar/services/scheduled_order_formats.h"
#include "app/l10n/bidi_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <vector>

namespace orvo {

namespace pal = scheduled_palette;

namespace {

constexpr int kButton = 30;
constexpr int kButtonGap = 6;
// Insets the card from its row: 6 at the sides and 3 at top and bottom, so stacked cards stand 6
// apart. paintCard, actionAt and buttonTipAt repeat the same inset and have to change together, or
// clicks miss the drawn buttons.
constexpr int kMargin = 6;

char16_t actionIcon(ScheduledOrderCardDelegate::Action a)
{
    switch (a) {
    case ScheduledOrderCardDelegate::Action::print: return 0xe8ad;
    case ScheduledOrderCardDelegate::Action::complete: return 0xe5ca;
    case ScheduledOrderCardDelegate::Action::postpone: return 0xe8b5;
    case ScheduledOrderCardDelegate::Action::cancel: break;
    }
    // Reached by cancel through its break. Keeping the return outside the switch gives every path
    // a value without a default label, so a compiler can still warn about an action that has no
    // case.
    return 0xe5cd;
}

QColor actionColor(ScheduledOrderCardDelegate::Action a)
{
    switch (a) {
    case ScheduledOrderCardDelegate::Action::print: return pal::info();
    case ScheduledOrderCardDelegate::Action::complete: return pal::success();
    case ScheduledOrderCardDelegate::Action::postpone: return pal::warning();
    case ScheduledOrderCardDelegate::Action::cancel: break;
    }
    return pal::error();
}

// Enters both the badge's measured width and the offset of its text, so a new size moves the two
// together.
constexpr int kBadgeIcon = 11;
constexpr char16_t kCalendarIcon = 0xe916;  // event
constexpr char16_t kBagIcon = 0xe54c;       // local mall
constexpr char16_t kNoteIcon = 0xe06f;      // note

// The save and restore pair keeps the icon font and pen from leaking out: callers go on drawing
// text with the font they had set before the icon.
void drawIcon(QPainter* p, const QRect& r, char16_t code, const QColor& color, int size)
{
    QFont f(QString::fromLatin1(MaterialIcons::kFamily));
    f.setPixelSize(size);
    p->save();
    p->setFont(f);
    p->setPen(color);
    p->drawText(r, Qt::AlignCenter, QString(QChar(code)));
    p->restore();
}

// Callers pass the painter's current font, which still carries the previous call's changes. Size,
// weight and italic are all overwritten here, so a bold or italic text does not affect the next
// one; the family is what carries through from the view's font.
QFont pixelSized(QFont f, int px, int weight = QFont::Normal, bool italic = false)
{
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

}  // namespace

ScheduledOrderCardDelegate::ScheduledOrderCardDelegate(const ScheduledOrdersProxy& proxy, QObject* parent)
    : QStyledItemDelegate(parent), proxy_(proxy)
{
}

// A time set in the state takes the place of the system clock, which makes dates and overdue marks
// repeatable. paintCard reads it once per card, so its parts agree even when a minute or a day
// turns while painting.
QDateTime ScheduledOrderCardDelegate::now() const { return state_.now ? *state_.now : QDateTime::currentDateTime(); }

QSize ScheduledOrderCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Read from the same role as in paint, so the height matches what is drawn. A kind that is
    // neither header nor more gets the card height.
    const auto kind = ScheduledOrdersProxy::Kind(index.data(ScheduledOrdersProxy::KindRole).toInt());
    const int h = kind == ScheduledOrdersProxy::Kind::header ? kHeaderHeight
                  : kind == ScheduledOrdersProxy::Kind::more ? 32
                                                              : kCardHeight;
    // The list stretches each row to its width; a narrow hint never widens it.
    (void)option;
    return {120, h};
}

std::vector<std::pair<ScheduledOrderCardDelegate::Action, bool>> ScheduledOrderCardDelegate::buttonsOf(
    const OrderEvent& order) const
{
    // The second value of a pair tells whether the button is enabled. A busy order keeps its
    // buttons but with all of them disabled, so their places stay put while it is busy. The list
    // has one button, or four when the order is pending, and its order is the reading order on the
    // card.
    const bool busy = state_.busyIds.contains(order.id);
    std::vector<std::pair<Action, bool>> out{{Action::print, !order.isCancelled && !busy}};
    if (order.isPending()) {
        out.emplace_back(Action::complete, !busy);
        out.emplace_back(Action::postpone, !busy);
        // A completed sale stands as its document: no Cancel beside it.
        out.emplace_back(Action::cancel, !busy);
    }
    return out;
}

// Position 0 is the first button in reading order, so right-to-left counts from the right. With
// four buttons the total is 4 * 30 + 3 * 6 = 138: left to right they start 150 before the card's
// right edge; right to left, position 0 sits at left + 12 + 3 * 36 = left + 120 and position 3 at
// left + 12.
QRect ScheduledOrderCardDelegate::buttonRect(const QRect& card, int position, int count) const
{
    const bool rtl = state_.arabic;
    const int total = count * kButton + (count - 1) * kButtonGap;
    const int startX = rtl ? card.left() + 12 : card.right() - 12 - total;
    const int x = rtl ? startX + (count - 1 - position) * (kButton + kButtonGap) : startX + position * (kButton + kButtonGap);
    return {x, card.bottom() - 12 - kButton, kButton, kButton};
}

// The rect is the whole row, as the view passes it to paint, and pos must be in the same
// coordinates. Empty space and a disabled button give the same empty result, so a caller cannot
// tell them apart from this alone.
std::optional<ScheduledOrderCardDelegate::Action> ScheduledOrderCardDelegate::actionAt(const OrderEvent& order,
                                                                                        const QRect& rect,
                                                                                        const QPoint& pos) const
{
    const QRect card = rect.adjusted(kMargin, kMargin / 2, -kMargin, -kMargin / 2);
    const auto buttons = buttonsOf(order);
    for (int i = 0; i < int(buttons.size()); ++i) {
        if (buttonRect(card, i, int(buttons.size())).contains(pos)) {
            if (!buttons[i].second) return std::nullopt;
            return buttons[i].first;
        }
    }
    return std::nullopt;
}

// Unlike actionAt, this answers for disabled buttons too, which is how a cancelled order can
// explain why it does not print. An empty string means that no button lies under the point.
QString ScheduledOrderCardDelegate::buttonTipAt(const OrderEvent& order, const QRect& rect, const QPoint& pos) const
{
    const QRect card = rect.adjusted(kMargin, kMargin / 2, -kMargin, -kMargin / 2);
    const auto buttons = buttonsOf(order);
    const auto tr2 = [this](const char* english, const char* arabic) {
        return QString::fromUtf8(state_.arabic ? arabic : english);
    };
    for (int i = 0; i < int(buttons.size()); ++i) {
        if (!buttonRect(card, i, int(buttons.size())).contains(pos)) continue;
        switch (buttons[i].first) {
        case Action::print:
            return order.isCancelled ? tr2("Cannot print cancelled", "لا يمكن طباعة الملغى") : tr2("Print", "طباعة");
        case Action::complete: return tr2("Complete", "إكمال");
        case Action::postpone: return tr2("Postpone", "تأجيل");
        case Action::cancel: return tr2("Cancel", "إلغاء");
        }
    }
    return {};
}

bool ScheduledOrderCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                           const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip) {
        if (const OrderEvent* order = proxy_.orderAt(index)) {
            // For a view's help event pos() is in viewport coordinates, as is option.rect, so the
            // two compare directly; globalPos() is needed only to place the tooltip. Without an
            // order or a button there, the base class handles the event.
            const QString tip = buttonTipAt(*order, option.rect, event->pos());
            if (!tip.isEmpty()) {
                QToolTip::showText(event->globalPos(), tip, view);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ScheduledOrderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The painter's font is the base that pixelSized derives the text fonts from, so it is set
    // from the option before any branch draws. The outer save and restore keep this, and the pens
    // and brushes set below, from reaching the next row.
    painter->setFont(option.font);
    const auto kind = ScheduledOrdersProxy::Kind(index.data(ScheduledOrdersProxy::KindRole).toInt());
    if (kind == ScheduledOrdersProxy::Kind::header) {
        paintHeader(painter, option.rect, index);
    } else if (kind == ScheduledOrdersProxy::Kind::more) {
        painter->setPen(pal::secondaryText());
        painter->drawText(option.rect, Qt::AlignCenter, QStringLiteral("…"));
    } else if (const OrderEvent* order = proxy_.orderAt(index)) {
        paintCard(painter, option.rect, *order);
    }
    painter->restore();
}

void ScheduledOrderCardDelegate::paintHeader(QPainter* p, const QRect& rect, const QModelIndex& index) const
{
    const bool rtl = state_.arabic;
    // Painted on the list's own base so the texts can be told to read on it,
    // the dark theme's as well as the light one's.
    const QColor base = QApplication::palette().color(QPalette::Base);
    // One band colour is both painted and handed to readableTone, so the texts are adjusted to the
    // very background they stand on.
    const QColor band = toneOver(pal::tint(pal::primary(), 0.08), base);
    p->fillRect(rect, band);
    const bool collapsed = index.data(ScheduledOrdersProxy::CollapsedRole).toBool();
    // The arrow takes 4 to 32 from the start edge. The text area below begins at 36 on that side
    // and ends 12 before the other.
    const QRect arrow = rtl ? QRect(rect.right() - 32, rect.top(), 28, rect.height())
                            : QRect(rect.left() + 4, rect.top(), 28, rect.height());
    // A collapsed group's arrow depends on the reading side; an open group's is the same in both.
    drawIcon(p, arrow, collapsed ? (rtl ? 0xe5cb : 0xe5cc) : 0xe5cf, pal::primary(), 20);
    const QString total = CurrencyService::formatMainCurrency(index.data(ScheduledOrdersProxy::GroupTotalRole).toDouble());
    const QString label = index.data(ScheduledOrdersProxy::GroupLabelRole).toString();
    const QString count = QStringLiteral("(%1)").arg(index.data(ScheduledOrdersProxy::GroupCountRole).toInt());
    QRect text = rect.adjusted(rtl ? 12 : 36, 0, rtl ? -36 : -12, 0);
    p->setFont(pixelSized(p->font(), 13, QFont::DemiBold));
    p->setPen(readableTone(pal::primary(), band));
    p->drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight), total);
    // Measured with the font set above, then taken off the end side with a gap of 16. A total 80
    // wide removes 96 from the text area, so a long label is elided instead of running under the
    // amount.
    const int totalWidth = p->fontMetrics().horizontalAdvance(total) + 16;
    text = text.adjusted(rtl ? totalWidth : 0, 0, rtl ? 0 : -totalWidth, 0);
    const QString shown = p->fontMetrics().elidedText(label + QLatin1Char(' ') + count, Qt::ElideRight, text.width());
    p->setPen(readableTone(pal::text(), band));
    p->drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
}

namespace {

// Lays out from the start edge: x advances into the card in reading order. The places are the reading side's
// already, so texts are aligned in them absolutely (a right-to-left painter would mirror them once more).
struct CardCursor {
    QRect card;
    bool rtl = false;
    int x = 12;
    // Mirrors a box about the card: x is the distance from the left edge, or from the right one in
    // right-to-left. For x 12 and width 72 the box starts at left + 12, or at right - 84. The top
    // is an offset from the card's top and is never mirrored.
    [[nodiscard]] QRect place(int width, int top, int height) const
    {
        return rtl ? QRect(card.right() - x - width, card.top() + top, width, height)
                   : QRect(card.left() + x, card.top() + top, width, height);
    }
};

// The date, the time and the half of the day in a tinted block.
void paintTimeBlock(QPainter* p, const CardCursor& at, const QColor& blockColor, const OrderEvent& order,
                    const QDateTime& now)
{
    const QRect block = at.place(72, 12, at.card.height() - 24);
    p->setPen(Qt::NoPen);
    p->setBrush(pal::tint(blockColor, 0.12));
    p->drawRoundedRect(block, 8, 8);
    // The order's own colour, shaded until it reads on the theme's card.
    const QColor ink = readableTone(blockColor, toneOver(pal::tint(blockColor, 0.12), pal::surface()), 3.0);
    p->setPen(ink);
    p->setFont(pixelSized(p->font(), 12, QFont::DemiBold));
    // The 68 allowed for the date is the block's width of 72 less the inset of 2 on both sides, so
    // a long date is elided within the block.
    p->drawText(block.adjusted(2, 8, -2, 0), Qt::AlignHCenter | Qt::AlignTop,
                p->fontMetrics().elidedText(ScheduledOrderFormats::shortDate(order.dateTime, now, at.rtl), Qt::ElideRight, 68));
    p->setFont(pixelSized(p->font(), 16, QFont::Bold));
    p->drawText(block.adjusted(0, 28, 0, 0), Qt::AlignHCenter | Qt::AlignTop, order.formattedTime());
    // The half of the day as a small chip under the time.
    p->setFont(pixelSized(p->font(), 10, QFont::DemiBold));
    // Hours 0 to 11 give AM and 12 to 23 give PM, so midnight is AM and noon is PM. The chip is
    // then sized from the measured text plus 10 and centred on the block.
    const QString half = order.dateTime.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    const int halfWidth = p->fontMetrics().horizontalAdvance(half) + 10;
    const QRect halfChip(block.center().x() - halfWidth / 2, block.top() + 53, halfWidth, 15);
    p->setPen(Qt::NoPen);
    p->setBrush(pal::tint(blockColor, 0.16));
    p->drawRoundedRect(halfChip, 7, 7);
    p->setPen(ink);
    p->drawText(halfChip, Qt::AlignCenter, half);
}

// The title, then the status badge (its icon leading) right after it.
void paintTitleAndBadge(QPainter* p, const CardCursor& at, int middleWidth, const OrderEvent& order,
                        const QDateTime& now)
{
    const bool rtl = at.rtl;
    const QRect& card = at.card;
    // Text, colour and icon are all derived from this one value, so they cannot disagree about the
    // order's status.
    const auto badge = ScheduledOrderFormats::badge(order, now);
    const QString badgeText = ScheduledOrderFormats::badgeText(badge, rtl);
    p->setFont(pixelSized(p->font(), 10, QFont::Bold));
    // The badge is measured before the title because the title gets what is left. A badge text 40
    // wide makes a badge of 40 + 14 + 11 + 3 = 68; in a middle of 300 the title is then elided at
    // 300 - 68 - 8 = 224.
    const int badgeWidth = p->fontMetrics().horizontalAdvance(badgeText) + 14 + kBadgeIcon + 3;
    p->setFont(pixelSized(p->font(), 14, QFont::DemiBold));
    const QString title = p->fontMetrics().elidedText(ScheduledOrderFormats::displayTitle(order.title), Qt::ElideRight,
                                                      middleWidth - badgeWidth - 8);
    // This is the width after eliding, so the badge follows the visible end of a short title
    // instead of standing at the far edge.
    const int titleWidth = p->fontMetrics().horizontalAdvance(title);
    p->setPen(order.isCancelled ? pal::secondaryText() : pal::text());
    p->drawText(at.place(middleWidth, 12, 22), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter,
                title);
    const QRect badgeRect = rtl ? QRect(card.right() - at.x - titleWidth - 8 - badgeWidth, card.top() + 14, badgeWidth, 18)
                                : QRect(card.left() + at.x + titleWidth + 8, card.top() + 14, badgeWidth, 18);
    const QColor bc = pal::badgeColor(badge);
    p->setPen(QPen(pal::tint(bc, 0.5), 1));
    p->setBrush(pal::tint(bc, 0.1));
    p->drawRoundedRect(badgeRect, 9, 9);
    p->setPen(bc);
    const QRect badgeIconRect = rtl ? QRect(badgeRect.right() - 6 - kBadgeIcon, badgeRect.top(), kBadgeIcon, badgeRect.height())
                                    : QRect(badgeRect.left() + 6, badgeRect.top(), kBadgeIcon, badgeRect.height());
    drawIcon(p, badgeIconRect, pal::badgeIcon(badge), bc, kBadgeIcon);
    // The title's font is still set at this point. The text must be drawn with the font its width
    // was measured in, or it would not fit the badge.
    p->setFont(pixelSized(p->font(), 10, QFont::Bold));
    p->drawText(rtl ? badgeRect.adjusted(0, 0, -(kBadgeIcon + 3), 0) : badgeRect.adjusted(kBadgeIcon + 3, 0, 0, 0), Qt::AlignCenter,
                badgeText);
}

// The customer, then the date and the item count each after its icon; the notes below.
void paintInfoLines(QPainter* p, const CardCursor& at, int middleWidth, const OrderEvent& order, const QDateTime& now)
{
    const bool rtl = at.rtl;
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    p->setFont(pixelSized(p->font(), 12));
    p->setPen(pal::secondaryText());
    std::vector<std::pair<char16_t, QString>> info;
    // Icon 0 marks the customer, who has no icon; the loop also uses it to choose textInLine for
    // the name.
    if (order.customer) info.emplace_back(0, order.customer->name);
    info.emplace_back(kCalendarIcon, ScheduledOrderFormats::shortDate(order.dateTime, now, rtl));
    info.emplace_back(kBagIcon, ScheduledOrderFormats::itemCount(int(order.items.size()), rtl));
    // Pixels of the line already taken, counted from the start edge. In a middle of 200, a name 60
    // wide takes it to 74; the calendar icon to 92 and a date 50 wide to 156. The remaining 44
    // still pass the limit of 24, so the item count is drawn, elided to 26 after its icon.
    int used = 0;
    for (const auto& [icon, text] : info) {
        const int left = middleWidth - used;
        if (left < 24) break;
        if (icon != 0) {
            // The place comes from the cursor's start and is then shifted by what is used, towards
            // the left in right-to-left. The icon takes 14 plus a gap of 4, hence the 18 added
            // below.
            const QRect r = at.place(14, 40, 20).translated(rtl ? -used : used, 0);
            drawIcon(p, r, icon, pal::secondaryText(), 14);
            used += 18;
        }
        const QString shown = p->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, middleWidth - used));
        const int width = p->fontMetrics().horizontalAdvance(shown);
        // The customer's name in its own direction: a Latin name's opening bracket stayed at the far end, mirrored.
        p->drawText(at.place(width + 1, 40, 20).translated(rtl ? -used : used, 0), start | Qt::AlignVCenter,
                    icon == 0 ? textInLine(shown, rtl) : shown);
        used += width + 14;
    }
    // Both checks are needed: the notes may be absent, or present but empty, and an empty one
    // would otherwise leave a lone icon.
    if (order.notes && !order.notes->isEmpty()) {
        drawIcon(p, at.place(14, 64, 20), kNoteIcon, pal::secondaryText(), 14);
        p->setFont(pixelSized(p->font(), 12, QFont::Normal, true));
        p->drawText(at.place(middleWidth - 18, 64, 20).translated(rtl ? -18 : 18, 0), start | Qt::AlignVCenter,
                    textInLine(p->fontMetrics().elidedText(*order.notes, Qt::ElideRight, middleWidth - 18), rtl));
    }
}

}  // namespace

void ScheduledOrderCardDelegate::paintCard(QPainter* p, const QRect& rect, const OrderEvent& order) const
{
    const QDateTime at = now();
    const QRect card = rect.adjusted(kMargin, kMargin / 2, -kMargin, -kMargin / 2);
    // Selected ids count only in multi-select mode, so ids left in the set do not highlight cards
    // outside it.
    const bool selected = state_.multiSelect && state_.selectedIds.contains(order.id);
    const bool inPanel = !state_.panelOrderId.isEmpty() && state_.panelOrderId == order.id;
    const bool overdue = ScheduledOrderFormats::isOverdue(order, at);
    const QColor color = QColor::fromRgba(order.color);

    // The theme's card fill; the selected one a tint of the accent over it.
    QColor background = pal::surface();
    // The order of the tests decides between overlapping states: selected wins over shown in the
    // panel, which wins over cancelled. The border is heavier for the first two only.
    if (selected) background = toneOver(pal::tint(pal::primary(), 0.08), background);
    else if (inPanel) background = pal::lightShade();
    else if (order.isCancelled) background = pal::lightBackground();
    p->setPen(QPen(selected || inPanel ? pal::primary() : pal::border(), selected || inPanel ? 2 : 1));
    p->setBrush(background);
    // The half-pixel inset puts the centre of a one-pixel pen in the middle of a pixel; on whole
    // coordinates antialiasing would smear the line over two.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    CardCursor cursor{card, state_.arabic};
    if (state_.multiSelect) {
        drawIcon(p, cursor.place(24, 0, card.height()), selected ? 0xe86c : 0xe836,
                 selected ? pal::primary() : pal::disabled(), 22);
        // Moves the start of everything after the selection mark, so the time block and the middle
        // texts shift by 30 without knowing about the mode.
        cursor.x += 30;
    }
    // Cancelled comes before overdue, and the order's own colour is used only when neither holds.
    const QColor blockColor = order.isCancelled ? pal::secondaryText() : overdue ? pal::error() : color;
    paintTimeBlock(p, cursor, blockColor, order, at);
    // The time block's width of 72 plus a gap of 12.
    cursor.x += 84;
    // Painted before the middle because its width decides how much room the title and info lines
    // have. On a card 700 wide without multi-select the cursor is at 96, leaving 700 - 96 - 150 -
    // 24 = 430; with multi-select it is 400.
    const int endWidth = paintEndColumn(p, card, order);
    const int middleWidth = card.width() - cursor.x - endWidth - 24;
    paintTitleAndBadge(p, cursor, middleWidth, order, at);
    paintInfoLines(p, cursor, middleWidth, order, at);
}

// U+2066 opens a left-to-right isolate and U+2069 closes it. They belong together: without the
// closing one the isolate would run on to the end of the paragraph.
QString ScheduledOrderCardDelegate::totalText(double amount, bool arabic)
{
    // The amount isolated, so after the Arabic words its sign stays in front of the figure.
    return (arabic ? QStringLiteral("الإجمالي: ") : QStringLiteral("Total: ")) + QChar(0x2066) +
           CurrencyService::formatMainCurrency(amount) + QChar(0x2069);
}

// End column: total chip over the buttons; returns the column's width.
int ScheduledOrderCardDelegate::paintEndColumn(QPainter* p, const QRect& card, const OrderEvent& order) const
{
    const bool rtl = state_.arabic;
    const QColor color = QColor::fromRgba(order.color);
    const auto buttons = buttonsOf(order);
    // Four buttons need 4 * 36 = 144 and a single one 36, so both come out at 150 and the middle
    // texts keep their width when an order stops being pending.
    const int endWidth = std::max(150, int(buttons.size()) * (kButton + kButtonGap));
    const QString total = totalText(proxy_.grandTotal(order), rtl);
    p->setFont(pixelSized(p->font(), 12, QFont::DemiBold));
    const int chipWidth = p->fontMetrics().horizontalAdvance(total) + 20;
    // Set 12 in from the card's end edge, like the buttons below, and grows towards the middle
    // with the length of the amount.
    const QRect chip = rtl ? QRect(card.left() + 12, card.top() + 14, chipWidth, 26)
                           : QRect(card.right() - 12 - chipWidth, card.top() + 14, chipWidth, 26);
    p->setPen(Qt::NoPen);
    p->setBrush(pal::tint(color, 0.12));
    p->drawRoundedRect(chip, 13, 13);
    p->setPen(readableTone(color, toneOver(pal::tint(color, 0.12), pal::surface())));
    p->drawText(chip, Qt::AlignCenter, total);
    for (int i = 0; i < int(buttons.size()); ++i) {
        const QRect b = buttonRect(card, i, int(buttons.size()));
        // A disabled button is drawn in the disabled colour instead of being left out, so the
        // others keep the places that actionAt computes for the same count.
        const QColor c = buttons[i].second ? actionColor(buttons[i].first) : pal::disabled();
        p->setPen(QPen(pal::tint(c, 0.3), 1));
        p->setBrush(buttons[i].second ? pal::tint(c, 0.1) : pal::lightShade());
        p->drawRoundedRect(b, 8, 8);
        drawIcon(p, b, actionIcon(buttons[i].first), c, 16);
    }
    return endWidth;
}

}  // namespace orvo

#include "moc_scheduled_order_card_delegate.cpp"
