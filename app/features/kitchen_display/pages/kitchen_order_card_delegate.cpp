/*
 * Turns one order into a set of rectangles and uses that same set to paint and hit-test its card.
 * CardLayout places the header, note and buttons in card coordinates; cardHeight adds up the rows
 * that paint walks through again with its running y, so a row's height or condition has to change
 * in both. CardPainter maps rectangles to the viewport, mirroring them if needed, while hitTest
 * mirrors the point instead. Layouts are rebuilt on each call from the order, the selection mode
 * and the card's size. Indexes must come straight from a KitchenOrdersModel, because the model
 * pointer is cast without a check.
 */
#include "app/features/kitchen_display/pages/kitchen_order_card_delegate.h"

#include "app/features/kitchen_display/pages/kitchen_orders_model.h"
#include "app/features/kitchen_display/services/kitchen_texts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace orvo {

namespace {

constexpr int kPad = 12;
constexpr int kHeaderRow = 32;
constexpr int kTimeRow = 20;
// The narrowest customer pill that still shows a few letters beside its icon.
constexpr int kMinCustomerPill = 90;
// Height of the drawn note box. Its row takes 6 px more and the box starts 3 px into it, so 3 px
// stay free above and below.
constexpr int kNoteBox = 30;
constexpr int kDivider = 13;
constexpr int kLineName = 24;
constexpr int kLineOptions = 18;
constexpr int kLineNote = 26;
// The 32 px button plus a 12 px gap above it; the margin below comes from the final kPad in
// cardHeight.
constexpr int kActionsRow = 44;
constexpr int kButtonHeight = 32;
constexpr char16_t kDragIcon = 0xe945;
constexpr char16_t kNoteIcon = 0xe06f;
constexpr char16_t kEditNoteIcon = 0xe745;
constexpr char16_t kCheckBoxOn = 0xe834;
constexpr char16_t kCheckBoxOff = 0xe835;

const QColor kAmber(0xFF8F00);
const QColor kOrange(0xEF6C00);

// Starts from the application's font and sizes it in pixels, because the card's rows have fixed
// pixel heights that a point size could outgrow on a denser screen.
QFont font(int pixelSize, int weight = QFont::Normal)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QString actionText(KitchenOrderCardDelegate::Hit hit)
{
    switch (hit) {
    case KitchenOrderCardDelegate::Hit::preparing: return kitchen_text::actionPreparing();
    case KitchenOrderCardDelegate::Hit::ready: return kitchen_text::actionReady();
    // Stands for complete: callers pass what actionsFor returned, so the values that are not
    // buttons do not arrive here.
    default: return kitchen_text::actionComplete();
    }
}

QColor actionColor(KitchenOrderCardDelegate::Hit hit)
{
    if (hit == KitchenOrderCardDelegate::Hit::preparing) return QColor(0xFF9800);
    if (hit == KitchenOrderCardDelegate::Hit::ready) return QColor(0x4CAF50);
    return AppTheme::current().scheme.primary;
}

// The 26 px clear the icon (6 px in, 16 px wide, 4 px gap) and 8 px pad the end. Painting and
// shownCustomerName both use this, so they elide the name at the same width.
QRect customerTextRect(const QRect& pill) { return pill.adjusted(26, 0, -8, 0); }

// Rectangles of the card's parts, left to right within a card at (0, 0).
struct CardLayout {
    // A part that the order or the mode lacks keeps the default empty rectangle of width 0, which
    // is what the later validity and width tests look for.
    QRect handle, checkBox, number, table, customer, badge, time, note;
    QList<QPair<KitchenOrderCardDelegate::Hit, QRect>> actions;

    CardLayout(const KitchenOrder& order, bool multiSelect, int width, int height)
    {
        int x = kPad;
        handle = QRect(x, kPad + 4, 24, 24);
        x += 28;
        if (multiSelect) {
            checkBox = QRect(x, kPad + 4, 24, 24);
            x += 28;
        }
        const QFontMetrics bold(font(20, QFont::Bold));
        number = QRect(x, kPad, bold.horizontalAdvance(QStringLiteral("#") + order.number()) + 4, kHeaderRow);
        // right() is the last pixel inside the rectangle: a number at x 40 and 60 px wide ends at
        // 99, so the next part starts at 107, after a 7 px gap.
        x = number.right() + 8;
        const QFontMetrics small(font(12, QFont::Medium));
        const int badgeWidth = small.horizontalAdvance(kitchen_text::badge(order.status)) + 20;
        // Placed before the table chip and the customer pill, since both are limited by the
        // badge's left edge.
        badge = QRect(width - kPad - badgeWidth, kPad + 5, badgeWidth, 22);
        if (order.tableName) {
            const QString chip = kitchen_text::table() + QStringLiteral(": ") + *order.tableName;
            // Capped to stop short of the badge. With no room left the width falls to zero or
            // below, the rectangle becomes invalid and paint leaves the chip out.
            table = QRect(x, kPad + 5, std::min(small.horizontalAdvance(chip) + 24, badge.left() - 8 - x), 22);
            x = table.right() + 6;
        }
        if (order.customerName && !order.customerName->isEmpty()) {
            // Icon and padding, plus slack: the rounded advance can be a pixel short of the painted text.
            const int wanted = small.horizontalAdvance(*order.customerName) + 40;
            customer = QRect(x, kPad + 5, std::max(0, std::min(wanted, badge.left() - 8 - x)), 22);
            // A long order number and a table chip can leave the header no room for the name:
            // then it stands at the end of the time row rather than being dropped.
            if (customer.width() < kMinCustomerPill && order.date.type() == sql::SqlValue::Type::integer) {
                // On a 360 px card a 120 px time leaves 360 - 24 - 120 - 12 = 204 px. A name
                // wanting 260 px gets those 204 and starts at x 144, 12 px after the time. Without
                // an integer date there is no time row, so the pill stays in the header however
                // narrow it is.
                const int timeWidth = QFontMetrics(font(12)).horizontalAdvance(order.timeText());
                const int room = width - 2 * kPad - timeWidth - 12;
                const int w = std::max(0, std::min(wanted, room));
                customer = QRect(width - kPad - w, kPad + kHeaderRow, w, kTimeRow);
            }
        }
        time = QRect(kPad, kPad + kHeaderRow, width - 2 * kPad, kTimeRow);
        if (!order.notes.isEmpty()) {
            // The same start that paint's y has reached by then: 64 with a time row, 44 without.
            const int top = kPad + kHeaderRow + (order.date.type() == sql::SqlValue::Type::integer ? kTimeRow : 0);
            note = QRect(kPad, top + 3, width - 2 * kPad, kNoteBox);
        }
        if (!multiSelect) {
            int right = width - kPad;
            const QFontMetrics button(font(13, QFont::DemiBold));
            // Filled from the trailing edge inwards, so the first action listed sits outermost.
            // With widths of 100 and 80 on a 360 px card, the first spans 248 to 348 and the
            // second 160 to 240. In selection mode the list stays empty, which removes the buttons
            // from painting and hit-testing alike.
            for (const auto hit : KitchenOrderCardDelegate::actionsFor(order.status)) {
                const int w = button.horizontalAdvance(actionText(hit)) + 28;
                actions.append({hit, QRect(right - w, height - kPad - kButtonHeight, w, kButtonHeight)});
                right -= w + 8;
            }
        }
    }
};

}  // namespace

QString KitchenOrderCardDelegate::shownCustomerName(const KitchenOrder& order, bool multiSelect, int cardWidth)
{
    const CardLayout layout(order, multiSelect, cardWidth, cardHeight(order, multiSelect));
    // The same limit as in paint, below which no pill is drawn. It also protects the dereference
    // below: an absent name leaves the rectangle at width 0 and returns here.
    if (layout.customer.width() <= 30) return {};
    return QFontMetrics(font(12, QFont::Medium))
        .elidedText(*order.customerName, Qt::ElideRight, customerTextRect(layout.customer).width());
}

QRect KitchenOrderCardDelegate::badgeRect(const KitchenOrder& order, bool multiSelect, int cardWidth)
{
    return CardLayout(order, multiSelect, cardWidth, cardHeight(order, multiSelect)).badge;
}

QRect KitchenOrderCardDelegate::noteRect(const KitchenOrder& order, bool multiSelect, int cardWidth)
{
    return CardLayout(order, multiSelect, cardWidth, cardHeight(order, multiSelect)).note;
}

// Gives the last entry of actionsFor as a status string, so the two have to be kept in step. A
// status other than "new" or "preparing", even an empty one, leads to "completed".
QString KitchenOrderCardDelegate::nextStatus(const QString& status)
{
    if (status == QLatin1String("new")) return QStringLiteral("preparing");
    if (status == QLatin1String("preparing")) return QStringLiteral("ready");
    return QStringLiteral("completed");
}

QList<KitchenOrderCardDelegate::Hit> KitchenOrderCardDelegate::actionsFor(const QString& status)
{
    if (status == QLatin1String("new")) return {Hit::complete, Hit::ready, Hit::preparing};
    if (status == QLatin1String("preparing")) return {Hit::complete, Hit::ready};
    return {Hit::complete};
}

// With a date, no order note and one plain line this gives 12 + 32 + 20 + 13 + 24 + 44 + 12 = 157,
// or 113 in selection mode, where the button row goes. Options add 18 to a line and a line's note
// adds 28.
int KitchenOrderCardDelegate::cardHeight(const KitchenOrder& order, bool multiSelect)
{
    int h = kPad + kHeaderRow;
    if (order.date.type() == sql::SqlValue::Type::integer) h += kTimeRow;
    if (!order.notes.isEmpty()) h += kNoteBox + 6;
    h += kDivider;
    for (const KitchenOrderLine& line : order.lines) {
        h += kLineName;
        if (!line.optionNames.isEmpty()) h += kLineOptions;
        if (!line.notes.isEmpty()) h += kLineNote + 2;
    }
    if (!multiSelect) h += kActionsRow;
    return h + kPad;
}

QSize KitchenOrderCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = static_cast<const KitchenOrdersModel*>(index.model());
    // The width is fixed, but the height depends on the selection mode as well as the order, so
    // switching the mode changes the size of the cards.
    return {kCardWidth, cardHeight(model->orderAt(index.row()), model->multiSelect())};
}

KitchenOrderCardDelegate::Hit KitchenOrderCardDelegate::hitTest(const QModelIndex& index, const QRect& cardRect,
                                                                const QPoint& point,
                                                                Qt::LayoutDirection direction) const
{
    if (!cardRect.contains(point)) return Hit::none;
    const auto* model = static_cast<const KitchenOrdersModel*>(index.model());
    // Built from the size of the rectangle on screen, as in paint. The buttons hang from the
    // bottom edge, so another height would shift their hit areas away from the drawn ones.
    const CardLayout layout(model->orderAt(index.row()), model->multiSelect(), cardRect.width(), cardRect.height());
    // Back to the card's own left-to-right coordinates.
    QPoint local = point - cardRect.topLeft();
    // Pixels run from 0 to width - 1, hence the - 1: on a 360 px card x 0 becomes 359.
    if (direction == Qt::RightToLeft) local.setX(cardRect.width() - 1 - local.x());
    // The 4 px margin gives the 24 px icon a 32 px target. In selection mode the handle then
    // covers x 8 to 39 and the check box 36 to 67; the handle is tested first and wins the shared
    // strip.
    if (layout.handle.adjusted(-4, -4, 4, 4).contains(local)) return Hit::handle;
    // The validity test has to come before the margin is added: an empty rectangle grown by 4 px
    // turns into a real 8 px square at the card's corner and would catch points there.
    if (layout.checkBox.isValid() && layout.checkBox.adjusted(-4, -4, 4, 4).contains(local)) return Hit::checkBox;
    for (const auto& [hit, rect] : layout.actions) {
        if (rect.contains(local)) return hit;
    }
    return Hit::card;
}

namespace {

// Draws in the card's left-to-right coordinates. It borrows the painter and leaves pen, brush and
// font changed, so paint sets its own before drawing directly.
class CardPainter {
public:
    CardPainter(QPainter* p, const QRect& card, Qt::LayoutDirection dir) : p_(p), card_(card), dir_(dir) {}

    QRect place(const QRect& r) const
    {
        // Mirrors inside a card at the origin, then moves to the card's place. Right to left on a
        // 360 px card, a 24 px icon at x 12 lands at 360 - 12 - 24 = 324.
        return QStyle::visualRect(dir_, QRect(QPoint(0, 0), card_.size()), r).translated(card_.topLeft());
    }
    // AlignAbsolute is needed because the painter carries the layout direction too: without it
    // drawText would swap left and right a second time.
    int leading() const { return Qt::AlignAbsolute | (dir_ == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft); }
    // A negative `align` means the leading edge. Text wider than its rectangle is cut with an
    // ellipsis.
    void text(const QRect& r, const QString& s, const QFont& f, const QColor& c, int align = -1) const
    {
        p_->setFont(f);
        p_->setPen(c);
        const QRect placed = place(r);
        const QString shown = QFontMetrics(f).elidedText(s, Qt::ElideRight, placed.width());
        p_->drawText(placed, (align < 0 ? leading() : align) | Qt::AlignVCenter, shown);
    }
    void icon(const QRect& r, char16_t code, const QColor& c) const
    {
        const QRect placed = place(r);
        p_->drawPixmap(placed, MaterialIcons::pixmap(code, c, placed.height(), p_->device()->devicePixelRatioF()));
    }
    void pill(const QRect& r, const QColor& fill, const QColor& border = {}) const
    {
        // An invalid colour, the default, means no outline.
        p_->setPen(border.isValid() ? QPen(border, 1) : Qt::NoPen);
        p_->setBrush(fill);
        p_->drawRoundedRect(QRectF(place(r)).adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2.0, r.height() / 2.0);
    }

private:
    QPainter* p_;
    QRect card_;
    Qt::LayoutDirection dir_;
};

QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

// A tone's text on its own tint keeps the hue but is shaded to read (orange on
// its 15 % tint was about 2:1).
QColor inkOnTint(const QColor& tone, double tint, const QColor& behind)
{
    // The tint is flattened over `behind` first, so the tone is judged against the colour that
    // ends up on screen. A selected card has a different `behind`.
    return readableTone(tone, toneOver(alpha(tone, tint), behind));
}

}  // namespace

void KitchenOrderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const auto* model = static_cast<const KitchenOrdersModel*>(index.model());
    const KitchenOrder& order = model->orderAt(index.row());
    const bool multi = model->multiSelect();
    const bool selected = multi && model->isSelected(index.row());
    const ThemeData& theme = AppTheme::current();
    const QRect card = option.rect;
    const CardLayout layout(order, multi, card.width(), card.height());
    const CardPainter cp(painter, card, option.direction);

    // Paired with the restore at the end: the view paints its other cards with the same painter,
    // so direction, pen and brush must not leak out.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(option.direction);
    painter->setPen(selected ? QPen(theme.scheme.primary, 2) : QPen(option.palette.color(QPalette::Mid), 1));
    // The card's final opaque colour. Text on tints and the outlined buttons are shaded against
    // it, so it has to include the selection tint.
    const QColor behind = selected ? toneOver(alpha(theme.scheme.primary, 0.08), theme.cardColor) : theme.cardColor;
    painter->setBrush(behind);
    painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);

    const QColor onSurface = theme.scheme.onSurface;
    const QColor secondary = alpha(onSurface, 0.6);
    cp.icon(layout.handle, kDragIcon, secondary);
    if (multi) cp.icon(layout.checkBox, selected ? kCheckBoxOn : kCheckBoxOff, theme.scheme.primary);
    cp.text(layout.number, QStringLiteral("#") + order.number(), font(20, QFont::Bold), onSurface);
    if (layout.table.isValid()) {
        cp.pill(layout.table, alpha(theme.scheme.primary, 0.12));
        cp.text(layout.table.adjusted(8, 0, -8, 0), kitchen_text::table() + QStringLiteral(": ") + *order.tableName,
                font(12, QFont::Medium), theme.scheme.primary);
    }
    if (layout.customer.width() > 30) {
        cp.pill(layout.customer, alpha(onSurface, 0.06));
        cp.icon(QRect(layout.customer.left() + 6, layout.customer.center().y() - 7, 16, 16), MaterialIcons::person, secondary);
        cp.text(customerTextRect(layout.customer), *order.customerName, font(12, QFont::Medium), onSurface);
    }
    const QColor statusColor = kitchen_text::statusColor(order.status);
    cp.pill(layout.badge, alpha(statusColor, 0.15));
    cp.text(layout.badge, kitchen_text::badge(order.status), font(12, QFont::DemiBold), inkOnTint(statusColor, 0.15, behind),
            Qt::AlignCenter);

    // From here y follows the same rows and conditions as cardHeight. A step missing on one side
    // would push the lines into the buttons or leave a gap.
    int y = kPad + kHeaderRow;
    const int inner = card.width() - 2 * kPad;
    if (order.date.type() == sql::SqlValue::Type::integer) {
        // Kept left to right inside Arabic text, so the date reads as it does in English.
        cp.text(layout.time, QChar(0x2066) + order.timeText() + QChar(0x2069), font(12), secondary);
        y += kTimeRow;
    }
    if (!order.notes.isEmpty()) {
        const QRect& box = layout.note;
        const QColor ink = inkOnTint(kAmber, 0.1, behind);
        painter->setPen(QPen(alpha(kAmber, 0.4), 1));
        painter->setBrush(alpha(kAmber, 0.1));
        painter->drawRoundedRect(QRectF(cp.place(box)), 8, 8);
        // Set from y rather than from the box: the box starts at y + 3 and is 30 px high, so y +
        // 10 centres the 16 px icon in it.
        cp.icon(QRect(kPad + 8, y + 10, 16, 16), kNoteIcon, ink);
        cp.text(box.adjusted(30, 0, -8, 0), order.notes, font(13, QFont::Medium), ink);
        y += kNoteBox + 6;
    }
    painter->setPen(QPen(option.palette.color(QPalette::Mid), 1));
    // The 1 px line sits in the middle of the 13 px row, with 6 px on each side.
    const QRect divider = cp.place(QRect(kPad, y + 6, inner, 1));
    painter->drawLine(divider.topLeft(), divider.topRight());
    y += kDivider;

    for (const KitchenOrderLine& line : order.lines) {
        const QString quantity = QStringLiteral("%1x ").arg(line.quantity);
        const QFont qtyFont = font(15, QFont::DemiBold);
        // Measured for each line, so a wider quantity pushes only its own text along. On a 360 px
        // card a width of 34 starts the name at 48 and leaves it 300 px, ending at the 12 px
        // margin.
        const int qtyWidth = QFontMetrics(qtyFont).horizontalAdvance(quantity) + 6;
        cp.text(QRect(kPad, y, qtyWidth, kLineName), quantity, qtyFont, onSurface);
        const int textX = kPad + qtyWidth + 2;
        const int textWidth = inner - qtyWidth - 2;
        cp.text(QRect(textX, y, textWidth, kLineName), line.productName, font(15), onSurface);
        y += kLineName;
        if (!line.optionNames.isEmpty()) {
            cp.text(QRect(textX, y, textWidth, kLineOptions), line.optionNames.join(QStringLiteral(", ")), font(12),
                    secondary);
            y += kLineOptions;
        }
        if (!line.notes.isEmpty()) {
            // 24 px high and 1 px into a 28 px step, which leaves 3 px before the next line.
            const QRect box(textX, y + 1, textWidth, kLineNote - 2);
            painter->setPen(Qt::NoPen);
            painter->setBrush(alpha(kOrange, 0.1));
            painter->drawRoundedRect(QRectF(cp.place(box)), 6, 6);
            const QColor ink = inkOnTint(kOrange, 0.1, behind);
            cp.icon(QRect(textX + 6, y + 6, 14, 14), kEditNoteIcon, ink);
            cp.text(box.adjusted(24, 0, -6, 0), line.notes, font(12), ink);
            y += kLineNote + 2;
        }
    }

    for (const auto& [hit, rect] : layout.actions) {
        const QColor color = actionColor(hit);
        // Complete is the one filled button. Its fill is the scheme's primary colour, which is why
        // its text takes onPrimary; the others show the card through and need a tone readable on
        // it.
        const bool filled = hit == Hit::complete;
        painter->setPen(QPen(color, 1.2));
        painter->setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
        painter->drawRoundedRect(QRectF(cp.place(rect)).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        cp.text(rect, actionText(hit), font(13, QFont::DemiBold), filled ? theme.scheme.onPrimary : readableTone(color, behind),
                Qt::AlignCenter);
    }
    if (option.state & QStyle::State_HasFocus) {
        // The keyboard's ring, just inside the card so the next card's stays clear.
        painter->setPen(QPen(theme.scheme.primary, 3));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(card).adjusted(2.5, 2.5, -2.5, -2.5), 11, 11);
    }
    painter->restore();
}

}  // namespace orvo
