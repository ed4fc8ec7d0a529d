/*
 * Draws the calendar list's rows (group headers, a progress ring, and task and order cards) and
 * turns clicks on cards into signals. layoutOf computes a card's geometry once for sizing,
 * painting and hit testing, in left-to-right coordinates that Layout::visual mirrors just before
 * use. stateOf decides the badge and whether the action buttons exist. toggle animates a task card
 * by writing progress_ and emitting sizeHintChanged on each step, which makes the view ask for the
 * row height again. The ring runs on a timer that painting starts and that stops itself.
 */
#include "app/features/calendar/pages/calendar_entry_card_delegate.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/calendar_locale.h"

#include "app/features/calendar/pages/calendar_task_list_model.h"
#include "app/features/calendar/services/calendar_page_actions.h"
#include "app/features/calendar/services/calendar_page_items.h"
#include "app/features/pos/services/scheduled_order_totals.h"
#include "app/models/money_settings.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QEasingCurve>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <QAbstractItemView>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// One cut line laid out in its own direction at the row's side: on an Arabic row a cut Latin title ends in
// its ellipsis ("A very long ti…"), where the row's direction put the ellipsis first ("…A very long ti").
void drawCutLine(QPainter* painter, const QRect& rect, Qt::Alignment align, const QString& text, const QFontMetrics& metrics)
{
    // Cut with the metrics passed in, so the painter must already carry the font they were taken
    // from.
    const QString cut = metrics.elidedText(text, Qt::ElideRight, rect.width());
    const Qt::LayoutDirection row = painter->layoutDirection();
    painter->setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // AlignAbsolute keeps left as left while the direction is switched to the text's own; without
    // it Qt would swap the sides for a right-to-left text. Callers therefore pass an alignment
    // already resolved for the row.
    painter->drawText(rect, align | Qt::AlignAbsolute, cut);
    painter->setLayoutDirection(row);
}

constexpr int kPad = 12;
constexpr int kGapBelow = 12;
constexpr int kDateWidth = 64;
constexpr int kDateHeight = 60;
// Has to hold the three action buttons: 3 * 26 plus two gaps of 4 is 86.
constexpr int kRightWidth = 112;
constexpr int kActionButton = 26;
constexpr int kChipHeight = 24;
constexpr int kNoteMin = 36;

QFont pointSized(QFont font, qreal points, int weight = QFont::Normal, bool italic = false)
{
    font.setPointSizeF(points);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return font;
}

QColor alpha(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

bool isTaskItem(const OrderEvent& entry)
{
    return entry.id.startsWith(QLatin1String(calendar_items::kTaskPrefix));
}

// The two stock phrases for an unassigned task count as empty. layoutOf and paintExpanded both
// test this text, so the space for the assignee strip and its drawing agree.
QString assigneeText(const Task* task)
{
    if (!task) return {};
    const QString names = task->assignedContactNames();
    return names == QLatin1String("No assignment") || names == QLatin1String("No contacts assigned") ? QString()
                                                                                                   : names;
}

// The first rule whose text the group name contains.
char16_t groupIcon(const QString& name)
{
    // Matching is case sensitive, which is why the scheduled group stands here in two spellings. A
    // name that no rule matches, such as a person's, gets the glyph returned at the end.
    const std::pair<const char*, char16_t> rules[] = {
        {"SCHEDULED ORDERS", 0xe8cc}, {"Scheduled Orders", 0xe8cc}, {"Morning", 0xe518}, {"Afternoon", 0xe430},
        {"Evening", 0xf159},          {"Night", 0xf034},            {"Unassigned", 0xe7fe}, {"Unknown", 0xe8fd},
    };
    for (const auto& [text, glyph] : rules)
        if (name.contains(QLatin1String(text))) return glyph;
    return 0xe7fd;
}

}  // namespace

// The parts of one card in left-to-right coordinates, whatever the row's direction. Pass a
// rectangle through visual() before painting or hit testing, and exactly once, since a second pass
// would mirror it back.
struct CalendarEntryCardDelegate::Layout {
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QRect card;
    QRect dateBox;
    QRect title;
    QRect body;       // description or order lines, as tall as shown now
    QRect right;
    QRect expanded;   // the expanding part at full height; painted clipped
    int collapsedHeight = 0;
    int extraHeight = 0;  // what expanding adds, description lines included
    int rowHeight = 0;

    [[nodiscard]] QRect visual(const QRect& r) const { return QStyle::visualRect(direction, card, r); }
    // The painter keeps the viewport's direction; the row's decides.
    [[nodiscard]] Qt::Alignment align(Qt::Alignment a) const { return QStyle::visualAlignment(direction, a); }
};

// The parent should be the item view: the timer reaches the viewport through it, and with another
// parent the ring would not be repainted by its ticks.
CalendarEntryCardDelegate::CalendarEntryCardDelegate(CalendarTaskListModel* model, TaskLookup tasks, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), tasks_(std::move(tasks)), spin_(new QTimer(this))
{
    spin_->setInterval(33);
    // Stops once a tick finds the ring no longer painted (scrolled away, list hidden).
    connect(spin_, &QTimer::timeout, this, [this] {
        // paintProgress sets the flag and each tick clears it, so a tick that finds it still
        // cleared knows no paint happened in between. At 12 degrees every 33 ms a full turn takes
        // 30 ticks, about one second.
        if (!progressPainted_) return spin_->stop();
        progressPainted_ = false;
        spinAngle_ = (spinAngle_ + 12) % 360;
        if (auto* view = qobject_cast<QAbstractItemView*>(QObject::parent())) view->viewport()->update(progressRect_);
    });
}

// Orders get the overdue flag for their colours but no badge and no actions. The badge words are
// also the keys labelsOf looks up, so a changed word must change there too.
CalendarEntryCardDelegate::State CalendarEntryCardDelegate::stateOf(const OrderEvent& entry, const QDateTime& now)
{
    State state;
    state.isTask = isTaskItem(entry);
    state.overdue = entry.dateTime < now && !entry.isCompleted && !entry.isCancelled;
    if (!state.isTask) return state;
    // Overdue already excludes completed and cancelled entries. It is tested before postponed, so
    // a postponed task whose time has passed reads OVERDUE, not Later.
    if (state.overdue) state.badge = QStringLiteral("OVERDUE");
    else if (entry.isCancelled) state.badge = QStringLiteral("CANCELLED");
    else if (entry.isCompleted) state.badge = QStringLiteral("DONE");
    else if (entry.isPostponed) state.badge = QStringLiteral("Later");
    else state.badge = QStringLiteral("TODO");
    state.actions = !entry.isCompleted && !entry.isCancelled;
    return state;
}

// Case does not matter, and an unknown or empty priority gets the neutral secondary colour.
QColor CalendarEntryCardDelegate::priorityColor(const QString& priority)
{
    const AppColors& colors = AppTheme::current().colors;
    const QString upper = priority.toUpper();
    if (upper == QLatin1String("HIGH")) return colors.error;
    if (upper == QLatin1String("MEDIUM")) return colors.warning;
    if (upper == QLatin1String("LOW")) return colors.success;
    return colors.textSecondary;
}

QString CalendarEntryCardDelegate::amountOf(const OrderEvent& entry)
{
    // An order's grand total, as its page and its details dialog show it: the stored
    // total is before the order discount and the tax, so $9.00 stood for a $9.80 order.
    if (entry.id.startsWith(QLatin1String(calendar_items::kAttendancePrefix)))
        return CurrencyService::formatMainCurrency(CurrencyService::convertFromUSD(entry.total));
    return CurrencyService::formatMainCurrency(ScheduledOrderTotals::of(entry, MoneySettings::current()).grandTotal);
}

// Both the measuring in layoutOf and the drawing in paintCard go through this, so the measured
// height fits the text that is painted.
QString CalendarEntryCardDelegate::descriptionShown(const QString& description, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft) return description;
    QStringList lines = description.split(QLatin1Char('\n'));
    for (QString& line : lines) line = textInLine(line, true);
    return lines.join(QLatin1Char('\n'));
}

QString CalendarEntryCardDelegate::tr2(const char* en, const char* ar) const
{
    return QString::fromUtf8(arabic_ ? ar : en);
}

// Measures the card for its current expansion. Three columns (date, title with body, right side)
// share the collapsed height set by the tallest; a task then grows by its hidden description lines
// plus the expanding part.
CalendarEntryCardDelegate::Layout CalendarEntryCardDelegate::layoutOf(const QStyleOptionViewItem& option,
                                                                       const OrderEvent& entry) const
{
    Layout l;
    l.direction = option.direction;
    const QRect row = option.rect;
    // The floor keeps the middle column positive in a very narrow view: 260 - 24 - 64 - 112 - 24
    // leaves 36. A row 400 wide leaves 176.
    const int width = std::max(row.width(), 260);
    const int middleWidth = width - 2 * kPad - kDateWidth - kRightWidth - 2 * kPad;
    const QFontMetrics titleFont(pointSized(option.font, 14, QFont::DemiBold));
    const QFontMetrics textFont(pointSized(option.font, 12));
    const bool task = isTaskItem(entry);
    const State state = stateOf(entry, now());
    int bodyHeight = textFont.lineSpacing() * 2;  // lines and customer, or two description lines
    int fullBody = bodyHeight;
    if (task) {
        const int lines = entry.description.isEmpty() ? 0 : 1;
        // The great height lets the wrapped text take as many lines as it needs, so the result is
        // its full height.
        const QRect full = textFont.boundingRect(QRect(0, 0, std::max(middleWidth, 40), 100000), Qt::TextWordWrap,
                                                 descriptionShown(entry.description, l.direction));
        fullBody = lines ? full.height() : 0;
        // Collapsed, a description takes two lines at most; a shorter one takes just its own
        // height and an empty one none.
        bodyHeight = std::min(fullBody, textFont.lineSpacing() * 2);
    }
    // The badge is 20 high; with actions come a gap of 6 and a 26 button, 52 in total. buttonRect
    // places the buttons by the same numbers.
    const int rightHeight = task ? 20 + (state.actions ? 6 + kActionButton : 0) : titleFont.height();
    const int middleHeight = titleFont.height() + 4 + bodyHeight;
    const int inner = std::max({kDateHeight, middleHeight, rightHeight});
    l.collapsedHeight = 2 * kPad + inner;
    int expandedPart = 0;
    if (task) {
        const Task* known = tasks_ ? tasks_(CalendarPageActions::taskIdOf(entry.id)) : nullptr;
        // A gap, the divider line, a gap and the chip row: 41 in total, or 85 with the assignee
        // strip. labelsOf and paintExpanded step through the same distances, so change them
        // together.
        expandedPart = 8 + 1 + 8 + kChipHeight;
        if (!assigneeText(known).isEmpty()) expandedPart += 8 + kNoteMin;
    }
    l.extraHeight = task ? (fullBody - bodyHeight) + expandedPart : 0;
    // Orders do not expand; their clicks open the entry instead.
    const double shown = task ? expansion(entry.id) : 0.0;
    const int grown = int(std::lround(shown * l.extraHeight));
    l.card = QRect(row.left() + 4, row.top(), width - 8, l.collapsedHeight + grown);
    l.rowHeight = l.card.height() + kGapBelow;
    const int left = l.card.left() + kPad;
    const int top = l.card.top() + kPad;
    l.dateBox = QRect(left, top, kDateWidth, kDateHeight);
    const int middleLeft = left + kDateWidth + kPad;
    l.title = QRect(middleLeft, top, middleWidth, titleFont.height());
    const int bodyNow = bodyHeight + int(std::lround(shown * (fullBody - bodyHeight)));
    // QRect::bottom() is the last row inside the rectangle, so adding 5 leaves the gap of 4 that
    // middleHeight counted.
    l.body = QRect(middleLeft, l.title.bottom() + 5, middleWidth, bodyNow);
    l.right = QRect(l.card.right() - kPad - kRightWidth + 1, top, kRightWidth, inner);
    // Starts under the columns, or under the description once that has grown past them, so the
    // opening lines push this part down.
    const int expandedTop = std::max(top + inner, l.body.bottom() + 1);
    l.expanded = QRect(left, expandedTop, l.card.width() - 2 * kPad, expandedPart);
    return l;
}

// Empty for a row without an entry and for one without actions. An empty rectangle contains no
// point, so callers can hit test the result directly.
QRect CalendarEntryCardDelegate::actionRect(const QStyleOptionViewItem& option, const QModelIndex& index,
                                            Action action) const
{
    const OrderEvent* entry = model_->entryAt(index.row());
    if (!entry || !stateOf(*entry, now()).actions) return {};
    return buttonRect(layoutOf(option, *entry), action);
}

QRect CalendarEntryCardDelegate::buttonRect(const Layout& l, Action action)
{
    // Complete, postpone, cancel, the last at the trailing edge, 6 under the badge.
    const int slot = int(action);
    // Counted back from the trailing edge: the buttons start 86, 56 and 26 before it. This relies
    // on Action numbering complete, postpone and cancel as 0, 1 and 2.
    const int x = l.right.right() + 1 - (3 - slot) * kActionButton - (2 - slot) * 4;
    return l.visual(QRect(x, l.right.top() + 20 + 6, kActionButton, kActionButton));
}

QSize CalendarEntryCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // 60 in total: paintHeader leaves 16 above and 8 below its band of 36. The progress row
    // likewise matches the ring drawn 24 high, 16 from the top.
    if (index.data(CalendarTaskListModel::IsHeaderRole).toBool()) return {option.rect.width(), 16 + 36 + 8};
    if (index.data(CalendarTaskListModel::IsProgressRole).toBool()) return {option.rect.width(), 16 + 24 + 16};
    const OrderEvent* entry = model_->entryAt(index.row());
    if (!entry) return QStyledItemDelegate::sizeHint(option, index);
    return {option.rect.width(), layoutOf(option, *entry).rowHeight};
}

void CalendarEntryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    // The helpers leave pen, brush and font changed, and paintCard returns early for orders, so
    // state is saved and restored here around them.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(CalendarTaskListModel::IsHeaderRole).toBool()) {
        paintHeader(painter, option.rect, index, option.direction);
    } else if (index.data(CalendarTaskListModel::IsProgressRole).toBool()) {
        paintProgress(painter, option.rect);
    } else if (const OrderEvent* entry = model_->entryAt(index.row())) {
        paintCard(painter, option, *entry);
    }
    painter->restore();
}

void CalendarEntryCardDelegate::paintProgress(QPainter* painter, const QRect& rect) const
{
    const QRectF ring(rect.center().x() - 12, rect.top() + 16, 24, 24);
    painter->setPen(QPen(AppTheme::current().scheme.primary, 2, Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counterclockwise, so the negative start angle
    // makes the three-quarter ring turn clockwise. The inset of 1 keeps the 2-wide pen inside the
    // square.
    painter->drawArc(ring.adjusted(1, 1, -1, -1), -spinAngle_ * 16, 270 * 16);
    // Kept for the timer, which repaints this rectangle alone and takes the flag as proof that the
    // ring is still on screen.
    progressRect_ = rect;
    progressPainted_ = true;
    if (!spin_->isActive()) spin_->start();
}

void CalendarEntryCardDelegate::paintHeader(QPainter* painter, const QRect& rect, const QModelIndex& index,
                                            Qt::LayoutDirection dir) const
{
    const ThemeData& theme = AppTheme::current();
    const QColor primary = theme.scheme.primary;
    const QRect band = rect.adjusted(4, 16, -4, -8);
    painter->setPen(QPen(alpha(primary, 0.3), 1));
    painter->setBrush(alpha(primary, 0.1));
    // The half-pixel inset centres the 1-wide border on whole pixels; without it the line would
    // smear over two.
    painter->drawRoundedRect(QRectF(band).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QString name = index.data(CalendarTaskListModel::GroupNameRole).toString();
    const QString count = QString::number(index.data(CalendarTaskListModel::GroupSizeRole).toInt());
    const QFont bold = pointSized(painter->font(), 12, QFont::Bold);
    // Measured before the name is placed, as the name gets the width the pill leaves.
    const int pillWidth = QFontMetrics(bold).horizontalAdvance(count) + 16;
    const QRect pill = QStyle::visualRect(dir, band, QRect(band.right() - 10 - pillWidth, band.top() + 7, pillWidth, 22));
    painter->setPen(Qt::NoPen);
    painter->setBrush(primary);
    painter->drawRoundedRect(pill, 11, 11);
    painter->setFont(bold);
    painter->setPen(theme.cardColor);
    painter->drawText(pill, Qt::AlignCenter, count);
    const QRect icon = QStyle::visualRect(dir, band, QRect(band.left() + 12, band.top() + 10, 16, 16));
    painter->drawPixmap(icon, MaterialIcons::pixmap(groupIcon(name), primary, 16, painter->device()->devicePixelRatioF()));
    // The 56 is the 36 before the text, the pill's 10 from the edge and a gap of 10 between them,
    // so a long name is cut before it reaches the pill.
    const QRect text = QStyle::visualRect(dir, band, QRect(band.left() + 36, band.top(), band.width() - 56 - pillWidth, band.height()));
    painter->setPen(primary);
    drawCutLine(painter, text, Qt::AlignVCenter | QStyle::visualAlignment(dir, Qt::AlignLeading), name, QFontMetrics(bold));
}

// Paints from one Layout and one State, the collapsed parts first. An order ends with its amount;
// a task goes on to its badge, buttons and, when open, the expanding part.
void CalendarEntryCardDelegate::paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                                          const OrderEvent& entry) const
{
    const ThemeData& theme = AppTheme::current();
    const AppColors& colors = theme.colors;
    const Layout l = layoutOf(option, entry);
    const State state = stateOf(entry, now());
    const QColor own = QColor::fromRgba(entry.color);
    painter->setPen(QPen(colors.border, 1));
    // A pressed card shows a faint primary tint in place of the card colour.
    painter->setBrush(option.state & QStyle::State_Sunken ? alpha(theme.scheme.primary, 0.06) : theme.cardColor);
    painter->drawRoundedRect(QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // The date box: overdue in the error shades, else the entry's own colour.
    const QRect box = l.visual(l.dateBox);
    painter->setPen(QPen(state.overdue ? colors.errorBorder : alpha(own, 0.3), 1.5));
    painter->setBrush(state.overdue ? colors.errorBackground : alpha(own, 0.12));
    painter->drawRoundedRect(QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    const QLocale locale = calendarLocale(!arabic_);
    // The entry's hue toned to read on its box (a light green on its tint did not).
    const QColor boxFill = state.overdue ? colors.errorBackground : toneOver(alpha(own, 0.12), theme.cardColor);
    const QColor ink = readableTone(state.overdue ? colors.errorDark : own, boxFill);
    painter->setPen(ink);
    const QString day = locale.toString(entry.dateTime.date(), QStringLiteral("MMM d"));
    // Shrinks in half-point steps and stops at 8 points, even if the text is still wider than the
    // box.
    QFont dayFont = pointSized(option.font, 13, QFont::Bold);
    // Longer month names (Arabic) shrink to fit the box.
    while (dayFont.pointSizeF() > 8 && QFontMetrics(dayFont).horizontalAdvance(day) > box.width() - 4)
        dayFont.setPointSizeF(dayFont.pointSizeF() - 0.5);
    painter->setFont(dayFont);
    painter->drawText(box.adjusted(0, 6, 0, 0), Qt::AlignHCenter | Qt::AlignTop, day);
    painter->setFont(pointSized(option.font, 12));
    painter->drawText(box.adjusted(0, 24, 0, 0), Qt::AlignHCenter | Qt::AlignTop, entry.formattedTime());
    painter->setPen(readableTone(state.overdue ? colors.error : toneOver(alpha(ink, 0.8), boxFill), boxFill));
    painter->setFont(pointSized(option.font, 9));
    painter->drawText(box.adjusted(0, 42, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                      locale.toString(entry.dateTime.time(), QStringLiteral("AP")));

    const QFont titleFont = pointSized(option.font, 14, QFont::DemiBold);
    painter->setFont(titleFont);
    painter->setPen(state.overdue ? colors.errorDark : theme.scheme.onSurface);
    const QRect title = l.visual(l.title);
    drawCutLine(painter, title, l.align(Qt::AlignLeading) | Qt::AlignVCenter, entry.title, QFontMetrics(titleFont));
    const QFont textFont = pointSized(option.font, 12);
    painter->setFont(textFont);
    painter->setPen(colors.textSecondary);
    const QRect body = l.visual(l.body);
    if (state.isTask) {
        painter->save();
        painter->setClipRect(body);
        // Laid out at unlimited height behind a clip, so the line breaks stay put while the card
        // opens and the clip merely uncovers more of them.
        painter->drawText(QRect(body.left(), body.top(), body.width(), 100000), l.align(Qt::AlignLeading) | Qt::TextWordWrap,
                          descriptionShown(entry.description, l.direction));
        painter->restore();
    } else {
        // Each line after its icon: the bag before the line count, the person before the customer.
        const QFontMetrics metrics(textFont);
        const int lineHeight = metrics.height() + 2;
        const qreal dpr = painter->device()->devicePixelRatioF();
        const auto line = [&](int row, char16_t glyph, const QString& text) {
            // Worked out unmirrored, then icon and text each go through visual(), which puts the
            // icon on the right in a right-to-left row. The text starts 18 in: the 14 icon and a
            // gap of 4.
            const QRect logical(l.body.left(), l.body.top() + row * lineHeight, l.body.width(), lineHeight);
            painter->drawPixmap(l.visual(QRect(logical.left(), logical.top() + (lineHeight - 14) / 2, 14, 14)),
                                MaterialIcons::pixmap(glyph, colors.textSecondary, 14, dpr));
            const QRect shown = l.visual(logical.adjusted(18, 0, 0, 0));
            drawCutLine(painter, shown, l.align(Qt::AlignLeading) | Qt::AlignVCenter, text, metrics);
        };
        const int n = int(entry.items.size());
        // English in both languages; the mark keeps the count before its word on a right-to-left card.
        line(0, 0xf1cc, QStringLiteral("\u200E%1 %2").arg(n).arg(n == 1 ? QStringLiteral("item") : QStringLiteral("items")));
        // An order without a customer simply leaves its second line blank; the row height stays
        // the same.
        if (entry.customer) line(1, 0xe7fd, entry.customer->name);
    }

    const QRect right = l.visual(l.right);
    if (!state.isTask) {
        painter->setFont(pointSized(option.font, 14, QFont::Bold));
        painter->setPen(theme.scheme.primary);
        painter->drawText(right, l.align(Qt::AlignTrailing) | Qt::AlignTop, amountOf(entry));
        return;
    }
    const std::vector<Label> labels = labelsOf(l, option.font, entry, state);
    // The first label is the badge, which shows in both states; the chips after it are left to
    // paintExpanded.
    if (!labels.empty()) {
        // The badge's word in its colour, toned until it reads on its tint.
        const Label& badge = labels.front();
        const QColor fill = alpha(badge.colour, 0.1);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(badge.rect, 4, 4);
        painter->setFont(pointSized(option.font, 10, QFont::DemiBold));
        painter->setPen(readableTone(badge.colour, toneOver(fill, theme.cardColor)));
        painter->drawText(badge.rect, Qt::AlignCenter, badge.text);
    }
    if (state.actions) {
        // Same order as Action, since the loop index picks both the glyph and the button
        // rectangle. Swapping entries here would show one action's icon on another's button.
        const std::pair<char16_t, QColor> buttons[] = {
            {0xe5ca, colors.success}, {0xe192, colors.warning}, {0xe5cd, colors.error}};
        for (int i = 0; i < 3; ++i) {
            const QRect button = buttonRect(l, Action(i));
            painter->setPen(Qt::NoPen);
            painter->setBrush(alpha(buttons[i].second, 0.1));
            painter->drawRoundedRect(button, 6, 6);
            const QColor tile = toneOver(alpha(buttons[i].second, 0.1), theme.cardColor);
            // An inset of 5 on each side leaves 16 of the 26, the size the pixmap is made at.
            painter->drawPixmap(button.adjusted(5, 5, -5, -5),
                                MaterialIcons::pixmap(buttons[i].first, readableTone(buttons[i].second, tile, 3.0), 16,
                                                      painter->device()->devicePixelRatioF()));
        }
    }
    if (expansion(entry.id) > 0.0) {
        painter->save();
        // The expanding part is laid out at full height from the start, so the clip to the card
        // hides what has not opened yet. The inset by 1 keeps the border uncovered.
        painter->setClipRect(l.card.adjusted(1, 1, -1, -1));
        paintExpanded(painter, l, entry, state.overdue, labels);
        painter->restore();
    }
}

void CalendarEntryCardDelegate::paintExpanded(QPainter* painter, const Layout& l, const OrderEvent& entry,
                                              bool overdue, const std::vector<Label>& labels) const
{
    const AppColors& colors = AppTheme::current().colors;
    const Task* task = tasks_ ? tasks_(CalendarPageActions::taskIdOf(entry.id)) : nullptr;
    const QColor accent = overdue ? colors.error : QColor::fromRgba(entry.color);
    painter->setPen(QPen(alpha(accent, 0.15), 1));
    painter->drawLine(l.expanded.left(), l.expanded.top() + 8, l.expanded.right(), l.expanded.top() + 8);
    const ThemeData& theme = AppTheme::current();
    const QFont chipFont = pointSized(painter->font(), 11, QFont::DemiBold);
    painter->setFont(chipFont);
    // Starts at 1 because paintCard has already drawn the badge at 0.
    for (std::size_t i = 1; i < labels.size(); ++i) {
        const Label& chip = labels[i];
        const QRect r = chip.rect;
        const QColor fill = alpha(chip.colour, 0.1);
        // Icon and text in the chip's colour, toned until they read on its tint.
        const QColor ink = readableTone(chip.colour, toneOver(fill, theme.cardColor));
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(r, 6, 6);
        const QRect icon = QStyle::visualRect(l.direction, r, QRect(r.left() + 8, r.top() + 6, 12, 12));
        painter->drawPixmap(icon, MaterialIcons::pixmap(chip.glyph, ink, 12, painter->device()->devicePixelRatioF()));
        painter->setPen(ink);
        // The text begins after the padding of 8, the 12 icon and a gap of 4. labelsOf makes a
        // chip 32 wider than its text, so this rectangle has 4 to spare and nothing is cut.
        painter->drawText(QStyle::visualRect(l.direction, r, QRect(r.left() + 24, r.top(), r.width() - 28, r.height())),
                          Qt::AlignVCenter | l.align(Qt::AlignLeading), chip.text);
    }
    int y = l.expanded.top() + 8 + 9;
    const QString assignee = assigneeText(task);
    // The strip goes together with its space: layoutOf adds no height for it in this case.
    if (assignee.isEmpty()) return;
    // The strip starts 49 below the top of the expanding part and is 36 high, ending at the 85
    // reserved in layoutOf.
    y += kChipHeight + 8;
    const QRect note = l.visual(QRect(l.expanded.left(), y, l.expanded.width(), kNoteMin));
    QPainterPath path;
    path.addRoundedRect(note, 8, 8);
    painter->fillPath(path, alpha(accent, 0.09));
    const QRect bar = QStyle::visualRect(l.direction, note, QRect(note.left(), note.top(), 3, note.height()));
    painter->fillRect(bar, alpha(accent, 0.4));
    const QRect icon = QStyle::visualRect(l.direction, note, QRect(note.left() + 12, note.top() + 11, 14, 14));
    painter->drawPixmap(icon, MaterialIcons::pixmap(0xe7fd, colors.textSecondary, 14, painter->device()->devicePixelRatioF()));
    painter->setFont(pointSized(painter->font(), 11, QFont::Normal, true));
    painter->setPen(colors.textSecondary);
    // Leaves 34 before the text (12, the 14 icon and a gap of 8) and 10 after it; longer names are
    // cut.
    const QRect text = QStyle::visualRect(l.direction, note, QRect(note.left() + 34, note.top(), note.width() - 44, note.height()));
    drawCutLine(painter, text, Qt::AlignVCenter | l.align(Qt::AlignLeading), assignee, QFontMetrics(painter->font()));
}

// Builds badge and chips with their final, mirrored rectangles. Painting and labelRects share the
// list, so reported positions are the painted ones.
std::vector<CalendarEntryCardDelegate::Label> CalendarEntryCardDelegate::labelsOf(const Layout& l, const QFont& font,
                                                                                  const OrderEvent& entry,
                                                                                  const State& state) const
{
    std::vector<Label> labels;
    if (!state.isTask) return labels;
    const AppColors& colors = AppTheme::current().colors;
    const std::pair<const char*, const char*> badgeTexts[] = {{"OVERDUE", "متأخر"}, {"CANCELLED", "ملغاة"},
                                                              {"DONE", "منجزة"},    {"Later", "لاحقاً"},
                                                              {"TODO", "للإنجاز"}};
    // Read by the same index as badgeTexts, so the two lists must keep the same order and length.
    const QColor badgeColours[] = {colors.error, colors.error, colors.success, colors.warning, colors.textSecondary};
    for (std::size_t i = 0; i < std::size(badgeTexts); ++i) {
        if (state.badge != QLatin1String(badgeTexts[i].first)) continue;
        const QString text = tr2(badgeTexts[i].first, badgeTexts[i].second);
        const int w = QFontMetrics(pointSized(font, 10, QFont::DemiBold)).horizontalAdvance(text) + 12;
        labels.push_back({l.visual(QRect(l.right.right() + 1 - w, l.right.top(), w, 20)), text, badgeColours[i], 0});
    }
    // Without a badge the list stays empty, chips included, because callers take the first label
    // to be the badge.
    if (labels.empty()) return labels;
    const Task* task = tasks_ ? tasks_(CalendarPageActions::taskIdOf(entry.id)) : nullptr;
    const QColor accent = state.overdue ? colors.error : QColor::fromRgba(entry.color);
    // A task no longer loaded shows the stand-by task's values.
    const QString priority = task && task->priority && !task->priority->isEmpty() ? task->priority->toUpper()
                                                                                   : QStringLiteral("MEDIUM");
    const QString category = task && task->category && !task->category->isEmpty() ? task->category->toUpper()
                                                                                   : QStringLiteral("WORK");
    std::vector<Label> chips = {{{}, priority, priorityColor(priority), 0xe153}, {{}, category, accent, 0xe892}};
    // A missing length and a length of zero both leave the duration chip out.
    if (entry.durationMinutes.value_or(0) > 0) chips.push_back({{}, entry.formattedDuration(), colors.textSecondary, 0xe425});
    const QFontMetrics chipFont(pointSized(font, 11, QFont::DemiBold));
    // Chips run in one row without wrapping. x advances in left-to-right coordinates and each chip
    // is mirrored on its own, so in a right-to-left row the first stands on the right.
    int x = l.expanded.left();
    const int y = l.expanded.top() + 8 + 9;
    for (Label& chip : chips) {
        const int w = 8 + 12 + 4 + chipFont.horizontalAdvance(chip.text) + 8;
        chip.rect = l.visual(QRect(x, y, w, kChipHeight));
        labels.push_back(chip);
        x += w + 8;
    }
    return labels;
}

QRect CalendarEntryCardDelegate::titleRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const OrderEvent* entry = model_->entryAt(index.row());
    if (!entry) return {};
    const Layout l = layoutOf(option, *entry);
    return l.visual(l.title);
}

std::vector<QRect> CalendarEntryCardDelegate::labelRects(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    std::vector<QRect> rects;
    const OrderEvent* entry = model_->entryAt(index.row());
    if (!entry) return rects;
    const Layout l = layoutOf(option, *entry);
    const std::vector<Label> labels = labelsOf(l, option.font, *entry, stateOf(*entry, now()));
    // A collapsed card reports the badge alone, by the same expansion test that paintCard uses for
    // drawing the chips.
    const std::size_t shown = expansion(entry->id) > 0.0 ? labels.size() : std::min<std::size_t>(labels.size(), 1);
    for (std::size_t i = 0; i < shown; ++i) rects.push_back(labels[i].rect);
    return rects;
}

// expanded_ holds the state being headed for, progress_ how far the card has come. Another click
// during the animation turns it round at once.
void CalendarEntryCardDelegate::toggle(const QString& entryId)
{
    const bool expanding = !expanded_.contains(entryId);
    if (expanding) expanded_.insert(entryId);
    else expanded_.remove(entryId);
    // Taken out of the map before the new one goes in, so one entry has one current animation.
    if (QVariantAnimation* old = running_.take(entryId)) old->deleteLater();
    auto* animation = new QVariantAnimation(this);
    QEasingCurve curve(QEasingCurve::BezierSpline);  // ease in and out
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    animation->setEasingCurve(curve);
    animation->setDuration(kExpandMs);
    // Starts from where the card stands: reversed at 0.4 while opening, it closes from 0.4 without
    // a jump, though still over the full duration.
    animation->setStartValue(progress_.value(entryId, 0.0));
    animation->setEndValue(expanding ? 1.0 : 0.0);
    running_.insert(entryId, animation);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, entryId](const QVariant& value) {
        // Stored before the signal, since the view may ask for the new height straight away. The
        // row is looked up by id at each step because it may have moved since the click.
        progress_.insert(entryId, value.toDouble());
        emit sizeHintChanged(model_->indexOf(entryId));
    });
    connect(animation, &QVariantAnimation::finished, this, [this, entryId, animation] {
        // A replaced animation may finish after its successor was stored; the comparison keeps it
        // from removing the newer one.
        if (running_.value(entryId) == animation) running_.remove(entryId);
        animation->deleteLater();
    });
    animation->start();
}

QString CalendarEntryCardDelegate::actionTip(Action action) const
{
    switch (action) {
    case Action::complete: return tr2("Complete", "إتمام");
    case Action::postpone: return tr2("Postpone", "تأجيل");
    case Action::cancel: return tr2("Cancel", "إلغاء");
    }
    return {};
}

bool CalendarEntryCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                          const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    for (Action action : {Action::complete, Action::postpone, Action::cancel}) {
        const QRect button = actionRect(option, index, action);
        // Entries without actions give empty rectangles, so the loop falls through for them.
        if (!button.contains(event->pos())) continue;
        // With the button's rectangle passed along, Qt hides the tip once the cursor leaves that
        // button.
        QToolTip::showText(event->globalPos(), actionTip(action), view->viewport(), button);
        return true;
    }
    // Anywhere else on a card: no tip, and none left from a button.
    QToolTip::hideText();
    event->ignore();
    return false;
}

// Handles the left button's release: an action button emits its request, elsewhere a task card
// toggles and an order card opens. Headers and the progress row have no entry and are left
// unhandled.
bool CalendarEntryCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                            const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease) return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The cast holds because the event type was checked just above.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const OrderEvent* entry = model_->entryAt(index.row());
    if (!entry || mouse->button() != Qt::LeftButton) return false;
    // A copy, because a slot reacting to the signal could change the model that holds the entry.
    const QString id = entry->id;
    // Buttons are tested before the card, which lies under them; otherwise pressing one would also
    // expand the task.
    for (Action action : {Action::complete, Action::postpone, Action::cancel}) {
        if (actionRect(option, index, action).contains(mouse->position().toPoint())) {
            emit actionRequested(id, action);
            return true;
        }
    }
    if (isTaskItem(*entry)) toggle(id);
    else emit entryOpened(*entry);
    return true;
}

}  // namespace orvo
