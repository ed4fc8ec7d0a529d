/*
 * Paints the rows of the expense list (group headers, a loading row and cards that unfold) and
 * turns clicks on them into signals. ExpensesProxy holds which groups are folded and which card is
 * expanded; its signals start two animations here, and each step emits sizeHintChanged so that the
 * view lays out and repaints. layoutOf supplies the card rectangles to sizeHint, to painting and
 * to click handling. Positions are worked out left to right and then mirrored for right-to-left
 * pages. The delegate changes neither the expenses nor the proxy itself.
 */
#include "app/features/expenses/widgets/expense_card_delegate.h"
#include "app/widgets/cards_on_page.h"

#include "app/features/expenses/models/expenses_proxy.h"
#include "app/features/expenses/services/expense_categories.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace orvo {

namespace {

// kMargin is the gap at a card's left and right and kPad the inset of its content. kButton also
// sizes the icon tile, and kLine is both the height of the date line and the least height of a
// title.
constexpr int kMargin = 16;
constexpr int kPad = 12;
constexpr int kButton = 40;
constexpr int kLine = 20;

// Takes 0 to 100 percent and drops the fraction: 15 gives an alpha of 38, 8 gives 20.
QColor alpha(QColor c, int percent)
{
    c.setAlpha(percent * 255 / 100);
    return c;
}

// Replaces the size of the view's font with one in pixels, the unit of the layout constants, and
// keeps its family.
QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

void drawIcon(QPainter* painter, char16_t icon, const QColor& color, const QRect& box, int size)
{
    const QPixmap pixmap = MaterialIcons::pixmap(icon, color, size, painter->device()->devicePixelRatioF());
    // QRect::center() rounds down for an even size, which the + 1 makes up for: in a 40 px box
    // starting at 0 the centre is 19, so a 22 px icon starts at 19 - 11 + 1 = 9 and has 9 px free
    // on both sides.
    painter->drawPixmap(QRect(box.center().x() - size / 2 + 1, box.center().y() - size / 2 + 1, size, size), pixmap);
}

// Leaves its pen and brush set on the painter, so a caller that goes on to draw text must set the
// pen after this call.
void rounded(QPainter* painter, const QRectF& r, qreal radius, const QBrush& fill, const QPen& pen = Qt::NoPen)
{
    painter->setPen(pen);
    painter->setBrush(fill);
    painter->drawRoundedRect(r, radius, radius);
}

// Flips r within outer for right-to-left and returns it unchanged otherwise: in a box 100 wide
// from 0, a 20 px rectangle at 10 moves to 70. Coordinates stay relative to the same outer
// rectangle, so an already mirrored box can itself serve as the outer one for its content.
QRect mirrored(Qt::LayoutDirection d, const QRect& outer, const QRect& r)
{
    return QStyle::visualRect(d, outer, r);
}

QString chipText(const QString& category, bool english)
{
    return ExpenseCategories::displayName(category, english).toUpper();
}

// Gives the full wrapped height when expanded and at most two lines when not. The 10000 is just
// room to wrap into, and the least width of 10 keeps the rectangle valid when a long amount leaves
// the title no space.
int titleHeight(const QString& title, int width, const QFont& font, bool expanded)
{
    const QFontMetrics fm(sized(font, 15, QFont::DemiBold));
    const int h = fm.boundingRect(QRect(0, 0, std::max(width, 10), 10000), Qt::TextWordWrap, title).height();
    return expanded ? std::max(h, kLine) : std::clamp(h, kLine, 2 * fm.lineSpacing());
}

// A stored text (a title, a category, a note) laid out in its own direction
// at the edge the flags name: on an Arabic page a Latin "Rent (May)!" read
// "!(Rent (May" and an ellipsis stood before the text it cut.
void drawOwnText(QPainter* painter, const QRect& r, int flags, const QString& text)
{
    // The saved state confines the direction change to this one text.
    painter->save();
    painter->setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter->drawText(r, flags, text);
    painter->restore();
}

}  // namespace

// Both animations run from 0 to 1 and belong to this object as children. While one runs, the ids
// or title it was started with override the proxy's state; when it finishes they are cleared, and
// openness and arrowTurn go back to reading the proxy alone.
ExpenseCardDelegate::ExpenseCardDelegate(ExpensesProxy* proxy, QObject* parent)
    : QStyledItemDelegate(parent), proxy_(proxy), expansion_(new QVariantAnimation(this)),
      turn_(new QVariantAnimation(this))
{
    // A header's arrow turns over 200 ms when its group folds or opens.
    turn_->setDuration(kTurnMs);
    turn_->setStartValue(0.0);
    turn_->setEndValue(1.0);
    // The header is looked up by title at each step, since a row number kept from the start could
    // point elsewhere once the list changes. Its height stays the same; the signal is there to
    // make the view repaint the arrow.
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        turnStep_ = value.toDouble();
        for (int r = 0; r < proxy_->rowCount(); ++r)
            if (const ExpensesProxy::Group* group = proxy_->groupAt(r); group && group->title == turning_) {
                emit sizeHintChanged(proxy_->index(r, 0));
                return;
            }
    });
    connect(turn_, &QVariantAnimation::finished, this, [this] {
        turnStep_ = 1;
        turning_.clear();
    });
    connect(proxy_, &ExpensesProxy::collapsedToggled, this, [this](const QString& title) {
        // start() does nothing on a running animation, so a second toggle during a turn has to
        // stop it first. The earlier header, no longer named in turning_, then shows its final
        // angle at once. arrowTurn reads its target from isCollapsed, so the proxy must already
        // hold the new state when this signal arrives.
        turn_->stop();
        turning_ = title;
        turnStep_ = 0;
        turn_->start();
    });
    // The details open and fold over 250 ms, easing in and out; the arrow turns with them.
    expansion_->setDuration(kExpandMs);
    expansion_->setEasingCurve(QEasingCurve::InOutCubic);
    expansion_->setStartValue(0.0);
    expansion_->setEndValue(1.0);
    // One step drives both cards: as one opens by step_, the other folds to 1 - step_, so both
    // rows need a new height.
    connect(expansion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        step_ = value.toDouble();
        relayout(opening_);
        relayout(folding_);
    });
    connect(expansion_, &QVariantAnimation::finished, this, [this] {
        step_ = 1;
        opening_.clear();
        folding_.clear();
    });
    connect(proxy_, &ExpensesProxy::expandedChanged, this, &ExpenseCardDelegate::animateExpansion);
}

// Either id may be empty, when no card was open before or none is open now. The ids and the step
// are set before start(), because the first valueChanged can come from within that call.
void ExpenseCardDelegate::animateExpansion(const QString& before, const QString& after)
{
    expansion_->stop();
    opening_ = after;
    folding_ = before;
    step_ = 0;
    expansion_->start();
}

// How far a card is unfolded, from 0 to 1. The running animation takes precedence over the proxy:
// at a step_ of 0.25 the opening card gives 0.25, the folding one 0.75 and the others 0. The test
// for an empty id matters because opening_ and folding_ are empty at rest and would match an
// expense without an id.
double ExpenseCardDelegate::openness(const QString& id) const
{
    if (!id.isEmpty() && id == opening_) return step_;
    if (!id.isEmpty() && id == folding_) return 1 - step_;
    return proxy_->expandedId() == id ? 1 : 0;
}

// Emits for the first row with this id, and for none when the card is no longer in the list.
void ExpenseCardDelegate::relayout(const QString& id)
{
    if (id.isEmpty()) return;
    for (int r = 0; r < proxy_->rowCount(); ++r) {
        const Expense* e = proxy_->expenseAt(r);
        if (e && e->id == id) {
            emit sizeHintChanged(proxy_->index(r, 0));
            return;
        }
    }
}

// Matches the stored text, whatever its case, against fixed English keys; a category outside them
// gets the receipt icon.
char16_t ExpenseCardDelegate::categoryIcon(const QString& category)
{
    static const std::pair<const char*, char16_t> keys[] = {
        {"food", 0xe56c},     {"transport", 0xe531}, {"utilities", 0xea0b}, {"entertainment", 0xe02c},
        {"health", 0xf109},   {"shopping", 0xf1cc},  {"education", 0xe80c}, {"other", 0xe574}};
    const QString lower = category.toLower();
    for (const auto& [key, icon] : keys)
        if (lower == QLatin1String(key)) return icon;
    return 0xe8b0;  // receipt
}

// Places everything from the right edge inwards: the arrow, the amount at its text width, then the
// title in what is left. In a row 600 wide the card spans 16 to 583, the arrow starts at 547 and
// the text at 80; an amount 80 wide starts at 459 and leaves the title 459 - 12 - 80 = 367.
// details and buttons are filled just for an expanded card, so a folded one has nothing there to
// click.
ExpenseCardDelegate::CardLayout ExpenseCardDelegate::layoutOf(const QRect& rect, const Expense& e, bool expanded,
                                                              Qt::LayoutDirection d, const QFont& font) const
{
    CardLayout l;
    const QRect card = rect.adjusted(kMargin, 4, -kMargin, -4);
    const QFontMetrics amountFm(sized(font, 16, QFont::Bold));
    const int amountW = amountFm.horizontalAdvance(CurrencyService::formatMainCurrency(e.amount)) + 4;
    // The arrow and the amount have no height yet: they fix the horizontal positions, and the
    // height follows once the title has been measured.
    const QRect arrow(card.right() - kPad - 24, card.top(), 24, 0);
    const QRect amount(arrow.left() - 8 - amountW, card.top(), amountW, 0);
    const int textX = card.left() + kPad + kButton + kPad;
    const int textW = amount.left() - kPad - textX;
    const int titleH = titleHeight(e.title, textW, font, expanded);
    // A tall title pushes the block beyond kTopRow: one of 40 px needs 12 + 40 + 6 + 20 + 12 = 90.
    const int topH = std::max(kTopRow, kPad + titleH + 6 + kLine + kPad);
    l.card = card;
    l.top = QRect(card.left(), card.top(), card.width(), topH);
    const int cy = l.top.center().y();
    l.tile = mirrored(d, card, QRect(card.left() + kPad, cy - kButton / 2, kButton, kButton));
    l.title = mirrored(d, card, QRect(textX, card.top() + kPad, textW, titleH));
    l.date = mirrored(d, card, QRect(textX, card.top() + kPad + titleH + 6, textW, kLine));
    l.amount = mirrored(d, card, QRect(amount.left(), l.top.top(), amount.width(), topH));
    l.arrow = mirrored(d, card, QRect(arrow.left(), l.top.top(), arrow.width(), topH));
    if (expanded) {
        // Starts right below the top block and ends 12 px above the card's lower edge, level with
        // the bottom of the buttons.
        l.details = mirrored(d, card, QRect(card.left() + kPad, l.top.bottom() + 1, card.width() - 2 * kPad,
                                            card.bottom() - l.top.bottom() - kPad));
        const bool deleted = proxy_->showDeleted();
        const std::vector<ExpenseCardAction> actions =
            deleted ? std::vector{ExpenseCardAction::restore}
                    : std::vector{ExpenseCardAction::edit, ExpenseCardAction::remove};
        // Buttons are placed from the right edge leftwards, so the actions are walked backwards
        // and each is inserted at the front. The list ends up in its original order, with remove
        // outermost. The + 1 is there because right() and bottom() name the last pixel inside a
        // QRect.
        int x = card.right() - kPad - kButton + 1;
        const int y = card.bottom() - kPad - kButton + 1;
        for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
            l.buttons.insert(l.buttons.begin(), {*it, mirrored(d, card, QRect(x, y, kButton, kButton))});
            x -= kButton + 8;
        }
    }
    return l;
}

// Adds up the parts paintDetails draws: the divider's 9 px, the wrapped description with 8 px
// below it, then one band shared by notes and buttons, where the taller counts. With neither text
// this gives 9 + 40 + 12 = 61. A change to the font or spacing in one of the two methods has to be
// made in the other.
int ExpenseCardDelegate::detailsHeight(const Expense& e, int width, const QFont& font) const
{
    int h = 9;  // divider
    if (!e.description.isEmpty()) {
        const QFontMetrics fm(sized(font, 14));
        h += fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, e.description).height() + 8;
    }
    int notes = 0;
    if (e.notes && !e.notes->isEmpty()) {
        const QFontMetrics fm(sized(font, 13, QFont::Normal, true));
        // The notes wrap in a narrower width because the buttons stand beside them; the 16 is the
        // 8 px inset above and below the text.
        notes = fm.boundingRect(QRect(0, 0, std::max(width - 3 * kButton, 40), 10000), Qt::TextWordWrap, *e.notes)
                    .height() + 16;
    }
    return h + std::max(kButton, notes) + kPad;
}

QSize ExpenseCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Wrapped text needs a width to have a height, so 600 stands in until the view gives one.
    const int width = option.rect.width() > 0 ? option.rect.width() : 600;
    const auto& row = proxy_->rowAt(index.row());
    if (row.kind == ExpensesProxy::Kind::header) return {width, kHeaderHeight};
    if (row.kind == ExpensesProxy::Kind::more) return {width, kMoreHeight};
    // With the two kinds above dealt with, the row has to be a card, for which expenseAt must
    // return an expense.
    const Expense& e = *proxy_->expenseAt(index.row());
    const double open = openness(e.id);
    // Mirroring changes no height, so left to right serves for both directions. Passing open > 0,
    // as paintCard does, gives the title its full height from the first step of unfolding.
    const CardLayout l = layoutOf(QRect(0, 0, width, 10000), e, open > 0, Qt::LeftToRight, option.font);
    int h = l.top.height() + 8;
    // Only the details grow with the animation: half open, details of 61 px add 31, so a top block
    // of 90 makes a row of 90 + 8 + 31 = 129. The 8 is the 4 px that layoutOf leaves above and
    // below the card.
    if (open > 0) h += int(std::lround(open * detailsHeight(e, l.card.width() - 2 * kPad, option.font)));
    return {width, h};
}

void ExpenseCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The helpers leave pens, brushes and fonts behind; the saved state hands the view its painter
    // back as it was.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const auto& row = proxy_->rowAt(index.row());
    if (row.kind == ExpensesProxy::Kind::header) paintGroupHeader(painter, option, index.row());
    else if (row.kind == ExpensesProxy::Kind::more) paintMore(painter, option);
    else paintCard(painter, option, *proxy_->expenseAt(index.row()));
    painter->restore();
}

// The angle is 0 for an open group and a quarter turn for a folded one, its sense set by the
// reading direction. The proxy already holds the new state during a turn, so the start is the
// opposite of the target: folding left to right at a step of 0.5 gives 0 + (-90 - 0) * 0.5 = -45.
double ExpenseCardDelegate::arrowTurn(const QString& title, Qt::LayoutDirection direction) const
{
    const double folded = direction == Qt::RightToLeft ? 90 : -90;
    const double target = proxy_->isCollapsed(title) ? folded : 0;
    if (title != turning_ || turnStep_ >= 1) return target;
    const double from = target == 0 ? folded : 0;
    return from + (target - from) * turnStep_;
}

void ExpenseCardDelegate::paintGroupHeader(QPainter* painter, const QStyleOptionViewItem& option, int row) const
{
    const ExpensesProxy::Group* group = proxy_->groupAt(row);
    if (!group) return;
    const QPalette& pal = option.palette;
    const Qt::LayoutDirection d = option.direction;
    const QRect r = option.rect.adjusted(kMargin, 4, -kMargin, -4);
    // The tint drawn next is just 8 percent opaque; without this fill, whatever lies behind the
    // row would show through.
    painter->fillRect(option.rect, pal.color(QPalette::Window));
    rounded(painter, r, 8, alpha(pal.color(QPalette::Highlight), 8));
    const QRect arrow = mirrored(d, r, QRect(r.left() + 8, r.top(), 20, r.height()));
    painter->save();
    // rotate() turns about the origin, so the origin is moved to the arrow's centre and back to
    // keep the arrow in place.
    painter->translate(arrow.center());
    painter->rotate(arrowTurn(group->title, d));
    painter->translate(-arrow.center());
    drawIcon(painter, 0xe5cf, pal.color(QPalette::Text), arrow, 20);
    painter->restore();

    const QString total = CurrencyService::formatMainCurrency(group->total);
    const QFont bold = sized(option.font, 14, QFont::Bold);
    const int totalW = QFontMetrics(bold).horizontalAdvance(total) + 4;
    const QString count = QStringLiteral("(%1)").arg(group->members.size());
    const int countW = QFontMetrics(sized(option.font, 13)).horizontalAdvance(count) + 4;
    const int textX = r.left() + 36;
    // The title is the part that gives way. With r ending at 583, a total 80 wide and a count 30
    // wide, it gets at most 583 - 12 - 80 - 12 - 30 - 8 - 52 = 389 and is elided beyond that.
    const int titleW = std::min(QFontMetrics(bold).horizontalAdvance(group->title) + 4,
                                r.right() - 12 - totalW - 12 - countW - 8 - textX);
    // AlignAbsolute stops Qt from swapping left and right for right-to-left text. The side is
    // already chosen from the page here, while drawOwnText sets the direction from the text.
    const Qt::Alignment start = Qt::AlignAbsolute | (d == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    painter->setFont(bold);
    painter->setPen(pal.color(QPalette::Text));
    drawOwnText(painter, mirrored(d, r, QRect(textX, r.top(), titleW, r.height())), Qt::AlignVCenter | start,
                QFontMetrics(bold).elidedText(group->title, Qt::ElideRight, titleW));
    painter->setFont(sized(option.font, 13));
    painter->setPen(pal.color(QPalette::PlaceholderText));
    painter->drawText(mirrored(d, r, QRect(textX + titleW + 8, r.top(), countW, r.height())),
                      Qt::AlignVCenter | start, count);
    painter->setFont(bold);
    painter->setPen(pal.color(QPalette::Highlight));
    painter->drawText(mirrored(d, r, QRect(r.right() - 12 - totalW, r.top(), totalW, r.height())),
                      Qt::AlignVCenter | (d == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight), total);
}

void ExpenseCardDelegate::paintMore(QPainter* painter, const QStyleOptionViewItem& option) const
{
    const QRect spinner(option.rect.center().x() - 10, option.rect.center().y() - 10, 20, 20);
    painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2.5, Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: this
    // starts at the top and covers three quarters of the circle. Nothing here turns it.
    painter->drawArc(spinner, 90 * 16, 270 * 16);
}

void ExpenseCardDelegate::paintCard(QPainter* painter, const QStyleOptionViewItem& option, const Expense& e) const
{
    const QPalette& pal = option.palette;
    const Qt::LayoutDirection d = option.direction;
    const bool deleted = proxy_->showDeleted();
    // expanded is the proxy's settled state and picks the border, which therefore changes at once.
    // open is the animated degree and drives the layout, the arrow and the details.
    const bool expanded = proxy_->expandedId() == e.id;
    const double open = openness(e.id);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QColor accent = deleted ? appColors().error : QColor::fromRgba(e.color);
    const CardLayout l = layoutOf(option.rect, e, open > 0, d, option.font);

    // The shadow goes first, so that the card's body covers all of it but the offset lower edge.
    // Hovering deepens it and moves it further down.
    rounded(painter, QRectF(l.card).translated(0, hovered ? 3 : 1.5), 12, QColor(0, 0, 0, hovered ? 22 : 12));
    QPen border = Qt::NoPen;
    // The first match wins: an expanded card keeps its accent border under the mouse, and a
    // deleted one has the plain border just while it is neither expanded nor hovered.
    if (expanded) border = QPen(alpha(accent, 40), 1.5);
    else if (hovered) border = QPen(alpha(QColor::fromRgba(e.color), 30), 1.5);
    else if (deleted) border = QPen(appColors().border, 1);
    // The theme's card colour, read now: the list itself is see-through over the page.
    rounded(painter, QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, cardFill(), border);

    rounded(painter, l.tile, 10, alpha(accent, 15));
    drawIcon(painter, categoryIcon(e.category), accent, l.tile, 22);
    const Qt::Alignment start = Qt::AlignAbsolute | (d == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    painter->setFont(sized(option.font, 15, QFont::DemiBold));
    painter->setPen(pal.color(QPalette::Text));
    painter->save();
    // A folded title's box is two lines high at most, but the text is wrapped in full; the clip
    // cuts off the rest.
    painter->setClipRect(l.title);
    drawOwnText(painter, l.title, Qt::AlignTop | start | Qt::TextWordWrap, e.title);
    painter->restore();

    // Date, category chip and, in the deleted view, the badge.
    const QRect dateIcon = mirrored(d, l.date, QRect(l.date.left(), l.date.top(), 16, l.date.height()));
    drawIcon(painter, 0xe935, pal.color(QPalette::PlaceholderText), dateIcon, 14);
    const QFont small = sized(option.font, 12);
    const QString date = e.dateTime.toString(QStringLiteral("yyyy-MM-dd"));
    const int dateW = QFontMetrics(small).horizontalAdvance(date) + 4;
    painter->setFont(small);
    painter->setPen(pal.color(QPalette::PlaceholderText));
    painter->drawText(mirrored(d, l.date, QRect(l.date.left() + 20, l.date.top(), dateW, l.date.height())),
                      Qt::AlignVCenter | start, date);
    const QFont chipFont = sized(option.font, 10, QFont::DemiBold);
    QStringList chips{chipText(e.category, proxy_->english())};
    if (deleted) chips << (proxy_->english() ? QStringLiteral("DELETED") : QStringLiteral("محذوف"));
    // x runs left to right from the edge of l.date, and each chip is then flipped within l.date.
    // That box was already mirrored within the card, so only its content is left to turn round.
    int x = l.date.left() + 20 + dateW + 8;
    painter->setFont(chipFont);
    for (int i = 0; i < chips.size(); ++i) {
        const int w = QFontMetrics(chipFont).horizontalAdvance(chips[i]) + 14;
        const QRect chip = mirrored(d, l.date, QRect(x, l.date.top() + 1, w, l.date.height() - 2));
        // The position in the list decides the colours: 0 is the category, and anything after it
        // is the deleted badge.
        const QColor color = i == 0 ? accent : appColors().error;
        rounded(painter, chip, 6, alpha(color, 14));
        painter->setPen(i == 0 ? pal.color(QPalette::Text) : color);
        drawOwnText(painter, chip, Qt::AlignCenter, chips[i]);
        x += w + 6;
    }

    painter->setFont(sized(option.font, 16, QFont::Bold));
    // The category palette is pastel: the amount keeps its hue at a shade that reads.
    painter->setPen(readableTone(accent, cardFill()));
    painter->drawText(l.amount, Qt::AlignCenter, CurrencyService::formatMainCurrency(e.amount));
    painter->save();
    painter->translate(l.arrow.center());
    // Half a turn over the whole unfolding, so the arrow stands at 90 degrees when the card is
    // half open.
    painter->rotate(180 * open);
    painter->translate(-l.arrow.center());
    drawIcon(painter, 0xe5cf, pal.color(QPalette::PlaceholderText), l.arrow, 22);
    painter->restore();
    if (open >= 1) {
        paintDetails(painter, option, l, e, accent);
    } else if (open > 0) {
        // Part way: the details laid out whole, shown as far as the card has grown.
        QRect whole = option.rect;
        // The same height sizeHint gives at full opening. Buttons are placed from the card's
        // bottom edge, so laid out in the present height they would ride over the text while the
        // card grows.
        whole.setHeight(l.top.height() + 8 + detailsHeight(e, l.card.width() - 2 * kPad, option.font));
        painter->save();
        painter->setClipRect(l.card);
        paintDetails(painter, option, layoutOf(whole, e, true, d, option.font), e, accent);
        painter->restore();
    }
}

void ExpenseCardDelegate::paintDetails(QPainter* painter, const QStyleOptionViewItem& option, const CardLayout& l,
                                       const Expense& e, const QColor& accent) const
{
    const QPalette& pal = option.palette;
    const Qt::LayoutDirection d = option.direction;
    const Qt::Alignment start = Qt::AlignAbsolute | (d == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    painter->setPen(QPen(alpha(accent, 30), 1));
    painter->drawLine(l.details.left(), l.details.top() + 4, l.details.right(), l.details.top() + 4);
    // y is the top of the next part and moves down by the same amounts detailsHeight counts.
    int y = l.details.top() + 9;
    if (!e.description.isEmpty()) {
        const QFont f = sized(option.font, 14);
        const int h = QFontMetrics(f).boundingRect(QRect(0, 0, l.details.width(), 10000), Qt::TextWordWrap,
                                                   e.description).height();
        painter->setFont(f);
        painter->setPen(pal.color(QPalette::Text));
        drawOwnText(painter, QRect(l.details.left(), y, l.details.width(), h), start | Qt::TextWordWrap, e.description);
        y += h + 8;
    }
    if (e.notes && !e.notes->isEmpty()) {
        // Keeps 48 px per button and 8 more free beside the notes: 104 for edit and remove, 56 for
        // restore alone.
        const int buttonsW = int(l.buttons.size()) * (kButton + 8) + 8;
        const QRect box = mirrored(d, l.details, QRect(l.details.left(), y, l.details.width() - buttonsW,
                                                       l.details.bottom() - y + 1));
        rounded(painter, box, 6, alpha(accent, 8));
        // Mirrored within the box, so the stripe stands on the side where reading starts.
        const QRect stripe = mirrored(d, box, QRect(box.left(), box.top(), 3, box.height()));
        painter->fillRect(stripe, accent);
        painter->setFont(sized(option.font, 13, QFont::Normal, true));
        painter->setPen(pal.color(QPalette::Text));
        drawOwnText(painter, box.adjusted(12, 8, -12, -8), start | Qt::TextWordWrap, *e.notes);
    }
    for (const auto& [action, rect] : l.buttons) {
        // Whatever is neither edit nor remove is drawn as restore, so a further action would need
        // its own branch both here and in the icon choice below.
        const QColor color = action == ExpenseCardAction::edit     ? pal.color(QPalette::Highlight)
                             : action == ExpenseCardAction::remove ? appColors().error
                                                                   : appColors().success;
        rounded(painter, rect, 10, alpha(color, 12));
        drawIcon(painter, action == ExpenseCardAction::edit ? 0xe3c9 : action == ExpenseCardAction::remove ? 0xe872 : 0xe8b3,
                 color, rect, 20);
    }
}

// Acts when the left button is released and returns true just when it has used the click. A header
// answers over its whole row; a card answers on its buttons and its top block, and a click on the
// details or the outer margin is left unhandled.
bool ExpenseCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    const auto& row = proxy_->rowAt(index.row());
    if (row.kind == ExpensesProxy::Kind::header) {
        emit headerTapped(proxy_->groupAt(index.row())->title);
        return true;
    }
    const Expense* e = proxy_->expenseAt(index.row());
    // A row that has no expense ends here unhandled.
    if (!e) return false;
    // A copy, because a slot connected to the signals below may change the list and leave e
    // pointing at a record that is gone.
    const QString id = e->id;
    // Buttons count for the card the proxy calls expanded, not for one that is still folding away.
    const CardLayout l = layoutOf(option.rect, *e, proxy_->expandedId() == id, option.direction, option.font);
    for (const auto& [action, rect] : l.buttons) {
        if (rect.contains(at)) {
            emit actionPressed(id, action);
            return true;
        }
    }
    if (l.top.contains(at)) {
        emit cardTapped(id);
        return true;
    }
    return false;
}

}  // namespace orvo

#include "moc_expense_card_delegate.cpp"
