/*
 * Lays out, paints and hit-tests one event card per list row, reading the event from
 * AttendanceEventListModel. chipsOf turns an event into pills and layoutCard places them in card
 * coordinates. sizeHint takes the row height from that layout and paintCard runs the same layout
 * again to draw, so height and content agree as long as both start from the same width and font.
 * editorEvent maps mouse events to an action through buttonRect, which also places the painted
 * buttons. The layout is measured from the left and mirrored at paint time.
 */
#include "app/features/nursery/pages/event_card_delegate.h"

#include "app/features/nursery/pages/attendance_event_list_model.h"
#include "app/features/nursery/widgets/event_colors.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvo {

namespace {

QColor tint(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

struct Chip {
    QString text;
    char16_t icon = 0;
    std::optional<QColor> colour;  // none: neutral
};

struct TypeColours {
    QColor text, fill, outline;
};

TypeColours typeColours(EventType type)
{
    switch (type) {
    case EventType::oneTime: return {QColor(0x15, 0x65, 0xC0), QColor(0xE3, 0xF2, 0xFD), QColor(0x90, 0xCA, 0xF9)};
    case EventType::recurring: return {QColor(0x2E, 0x7D, 0x32), QColor(0xE8, 0xF5, 0xE9), QColor(0xA5, 0xD6, 0xA7)};
    case EventType::scheduledInterval: break;
    }
    // scheduledInterval leaves the switch by break and lands here, so a value outside the three
    // cases gets colours too.
    return {QColor(0xE6, 0x51, 0x00), QColor(0xFF, 0xF3, 0xE0), QColor(0xFF, 0xCC, 0x80)};
}

// Each pill depends on its own optional field, so an event with none of them gives an empty list.
// The push order is the order on the card.
std::vector<Chip> chipsOf(const AttendanceEvent& e)
{
    std::vector<Chip> chips;
    if (e.isRecurring() && e.recurrencePattern)
        chips.push_back({EventCardDelegate::recurrenceText(*e.recurrencePattern, e.recurrenceStartDate), 0xe040, {}});
    const std::optional<TimeConstraint>& c = e.timeConstraint;
    // An open time, or a constraint without a start, gives no pill. A start of 08:00 and an end of
    // 12:30 read "08:00 - 12:30"; without the end it is just "08:00".
    if (c && !c->isOpenTime && c->startTime) {
        QString time = c->startTime->toString(QStringLiteral("HH:mm"));
        if (c->endTime) time += QStringLiteral(" - ") + c->endTime->toString(QStringLiteral("HH:mm"));
        chips.push_back({time, 0xe8b5, {}});
    }
    if (e.location) chips.push_back({e.location->name.value_or(inProgramLanguage("Location", "الموقع")), 0xe55f, {}});
    if (e.capacity) chips.push_back({QString::number(*e.capacity), 0xe7fb, {}});
    if (e.requiresCheckout) chips.push_back({inProgramLanguage("Checkout", "تسجيل خروج"), 0xe9ba, appColors().warning});
    return chips;
}

// Measuring and painting must both use this font, or the widths from pillWidth would not match the
// drawn text.
QFont chipFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    return f;
}

// Padding of 6 on each side, plus 18 for a symbol: 13 for the pixmap and 5 of space. A text 40 px
// wide takes 52 without a symbol and 70 with one.
int pillWidth(const QFontMetrics& metrics, const Chip& chip)
{
    return metrics.horizontalAdvance(chip.text) + (chip.icon ? 18 : 0) + 12;
}

// Draws a chip or badge in `r`.
void paintPill(QPainter* p, const QRect& r, const Chip& chip, const QColor& tone, const QColor& fill, const QColor& outline,
               bool rtl)
{
    // A light tone (the warning's amber) is darkened until its text reads on the chip.
    const QColor fg = readableTone(tone, toneOver(fill, AppTheme::current().scheme.surface));
    // The chip font stays on the painter after the call, so callers put their own font back.
    p->setFont(chipFont(p->font()));
    const int iconWidth = chip.icon ? 18 : 0;
    const int centreY = r.center().y();
    p->setPen(QPen(outline, 0.5));
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(r), 4, 4);
    // The icon leads in either direction; times read left to right.
    if (chip.icon)
        p->drawPixmap(QPoint(rtl ? r.right() - 6 - 13 : r.left() + 6, centreY - 6), MaterialIcons::cachedPixmap(chip.icon, fg, 13));
    p->setPen(fg);
    const Qt::LayoutDirection direction = p->layoutDirection();
    p->setLayoutDirection(Qt::LeftToRight);
    const QRect text = rtl ? r.adjusted(6, 0, -6 - iconWidth, 0) : r.adjusted(6 + iconWidth, 0, -6, 0);
    // A pill sized by pillWidth leaves exactly the text's advance, and the extra pixel keeps such
    // a text from being elided.
    p->drawText(text, Qt::AlignVCenter | Qt::AlignHCenter, p->fontMetrics().elidedText(chip.text, Qt::ElideRight, text.width() + 1));
    p->setLayoutDirection(direction);
}

// The type badge goes to index 0, where paintChips expects it. layoutCard and paintChips both take
// their list from here, which keeps each pill matched with its rectangle.
std::vector<Chip> allChipsOf(const AttendanceEvent& e)
{
    std::vector<Chip> chips = chipsOf(e);
    chips.insert(chips.begin(), Chip{EventCardDelegate::typeLabel(e.eventType), 0, {}});
    return chips;
}

QRect buttonRect(const QRect& card, int position, Qt::LayoutDirection direction)
{
    // Edit, then Archive or Restore, at the card's end.
    const int y = card.center().y() - EventCardDelegate::kButton / 2;
    // Position 0 sits 12 + 42 = 54 from the card's end and position 1 sits 12 from it, with 6
    // between them. The pair reaches 90 px in, so the 98 px that layoutCard holds back leave 8
    // clear of the text.
    const int fromEnd = 12 + (1 - position) * (EventCardDelegate::kButton + 6);
    const int x = direction == Qt::RightToLeft ? card.left() + fromEnd : card.right() - fromEnd - EventCardDelegate::kButton;
    return {x, y, EventCardDelegate::kButton, EventCardDelegate::kButton};
}

}  // namespace

EventCardDelegate::EventCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

EventCardDelegate::Action EventCardDelegate::actionAt(const QRect& card, const QPoint& pos, Qt::LayoutDirection direction)
{
    // The buttons lie inside the card, so they are tested first; the other way round the card
    // would claim their presses.
    if (buttonRect(card, 0, direction).contains(pos)) return Action::edit;
    if (buttonRect(card, 1, direction).contains(pos)) return Action::archive;
    return card.contains(pos) ? Action::tap : Action::none;
}

QString EventCardDelegate::recurrenceText(const RecurrencePattern& pattern, const std::optional<QDateTime>& date)
{
    static const char* english[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* arabic[] = {"إثنين", "ثلاثاء", "أربعاء", "خميس", "جمعة", "سبت", "أحد"};
    switch (pattern.frequency) {
    case RecurrenceFrequency::daily: return inProgramLanguage("Daily", "يومياً");
    case RecurrenceFrequency::weekly: {
        if (!pattern.daysOfWeek || pattern.daysOfWeek->empty()) return inProgramLanguage("Weekly", "أسبوعياً");
        QStringList names;
        // A number outside 1..7 is shown as the number itself.
        for (int d : *pattern.daysOfWeek)
            names << (d >= 1 && d <= 7 ? inProgramLanguage(english[d - 1], arabic[d - 1]) : QString::number(d));
        return listInLine(names, programIsArabic());
    }
    case RecurrenceFrequency::monthly: {
        const QString word = inProgramLanguage("Monthly", "شهرياً");
        if (!date || !date->isValid()) return word;
        return word + QStringLiteral(" (") + ordinal(date->date().day()) + QLatin1Char(')');
    }
    case RecurrenceFrequency::custom: break;
    }
    return inProgramLanguage("Custom...", "مخصص...");
}

QString EventCardDelegate::ordinal(int number)
{
    // The teens break the last-digit rule: 12 and 112 both give 12 here and take "th", while 22
    // goes on to the switch and takes "nd".
    const int lastTwo = number % 100;
    if (lastTwo >= 11 && lastTwo <= 13) return QString::number(number) + QStringLiteral("th");
    switch (number % 10) {
    case 1: return QString::number(number) + QStringLiteral("st");
    case 2: return QString::number(number) + QStringLiteral("nd");
    case 3: return QString::number(number) + QStringLiteral("rd");
    default: return QString::number(number) + QStringLiteral("th");
    }
}

QString EventCardDelegate::typeLabel(EventType type)
{
    switch (type) {
    // The names the page's type filter and the editor's badge give in Arabic.
    case EventType::oneTime: return inProgramLanguage("One Time", "مرة واحدة");
    case EventType::recurring: return inProgramLanguage("Recurring", "متكرر");
    case EventType::scheduledInterval: break;
    }
    return inProgramLanguage("Scheduled Interval", "فاصل زمني");
}

QStringList EventCardDelegate::chipTexts(const AttendanceEvent& event)
{
    QStringList texts;
    for (const Chip& chip : chipsOf(event)) texts << chip.text;
    return texts;
}

EventCardDelegate::CardLayout EventCardDelegate::layoutCard(const AttendanceEvent& e, int cardWidth, const QFont& font)
{
    CardLayout layout;
    // Margin, icon square and gap put the text at 64. On a card 440 wide it ends at 440 - 98 =
    // 342, which leaves 278.
    const int textStart = 12 + 40 + 12;
    const int textEnd = cardWidth - (2 * kButton + 6 + 20);
    const int textWidth = std::max(0, textEnd - textStart);
    QFont name = font;
    name.setPixelSize(15);
    name.setWeight(QFont::DemiBold);
    // The name gets its own width plus 2, but at most half the text room, so with 278 it stops at
    // 139 and the pills keep the rest.
    layout.nameWidth = std::min(QFontMetrics(name).horizontalAdvance(e.name) + 2, std::max(0, textWidth / 2));
    const QFontMetrics chipMetrics(chipFont(font));
    int start = textStart + layout.nameWidth + 8;
    // Text and symbol must be those of the badge paintCard draws, or the first pill would overlap
    // it or leave a hole.
    if (e.deletedAt) start += pillWidth(chipMetrics, {inProgramLanguage("Archived", "مؤرشف"), 0xe149, {}}) + 4;
    start += 4;

    // Runs as a wrap lays them out: chips 6 apart, a new run when the next does not fit.
    int x = start;
    int run = 0;
    std::vector<std::pair<int, std::pair<int, int>>> places;  // run, x, width
    // Each pill stays at least 24 wide, even when the name and badge leave no room before textEnd.
    for (const Chip& chip : allChipsOf(e)) {
        // A chip wider than the whole run is cut to it (its text elided).
        const int w = std::max(24, std::min(pillWidth(chipMetrics, chip), textEnd - start));
        // `x > start` keeps a run's first pill in place, so no run is left empty. With start 200
        // and textEnd 342, pills of 80, 70 and 60 go to 200 in run 0, then to 200 and 276 in run
        // 1, because 286 + 70 passes 342.
        if (x > start && x + w > textEnd) {
            ++run;
            x = start;
        }
        places.push_back({run, {x, w}});
        x += w + 6;
    }
    const int runs = run + 1;
    const bool described = e.description && !e.description->isEmpty();
    if (runs == 1 && !described) {
        layout.lineY = kCardHeight / 2;
    } else {
        // Run centres are 24 apart. One run with a description ends at 24 + 12 + 20 = 56, and 56 +
        // 14 still fits the 72 px card. Two runs with one put the description at 60 and its end at
        // 80, so the card grows to 94.
        layout.lineY = 24;
        const int lastCentre = layout.lineY + (runs - 1) * 24;
        layout.descriptionY = lastCentre + 12;
        const int bottom = described ? layout.descriptionY + 20 : lastCentre + 10;
        layout.height = std::max(kCardHeight, bottom + 14);
    }
    const std::vector<Chip> chips = allChipsOf(e);
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const auto& [r, xw] = places[i];
        // The run's y is a centre, so 10 is taken off to reach the top of a 20 px pill.
        layout.chips.push_back({chips[i].text, QRect(xw.first, layout.lineY + r * 24 - 10, xw.second, 20)});
    }
    return layout;
}

QSize EventCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(AttendanceEventListModel::progressRole).toBool()) return {200, 48};
    const auto* model = qobject_cast<const AttendanceEventListModel*>(index.model());
    const AttendanceEvent* e = model ? model->eventAt(index.row()) : nullptr;
    // The list's width as the page told it: the option's rect is no card's here.
    if (!e || availableWidth_ <= 0) return {200, kCardHeight + kGap};
    // The 16 is the 8 px that paint trims from each side. If the two differed, pills could wrap
    // differently when painted than when measured, and the row height would be wrong.
    return {200, layoutCard(*e, availableWidth_ - 16, option.font).height + kGap};
}

void EventCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const AttendanceEventListModel*>(index.model());
    if (!model) return;
    const AttendanceEvent* e = model->eventAt(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (!e) {
        // The progress row while more events wait below.
        p->setPen(QPen(AppTheme::current().scheme.primary, 2.5));
        // Qt counts arc angles in sixteenths of a degree: this is three quarters of a circle,
        // starting from the top.
        p->drawArc(QRect(option.rect.center().x() - 10, option.rect.center().y() - 10, 20, 20), 90 * 16, 270 * 16);
    } else {
        // paintCard lays out with the painter's font and sizeHint with option.font, so the two are
        // made the same here.
        p->setFont(option.font);
        paintCard(p, option.rect.adjusted(8, 0, -8, -kGap), *e, option.direction);
    }
    p->restore();
}

void EventCardDelegate::paintCard(QPainter* p, const QRect& card, const AttendanceEvent& e,
                                  Qt::LayoutDirection direction) const
{
    const auto& scheme = AppTheme::current().scheme;
    const QColor warning = appColors().warning;
    const bool rtl = direction == Qt::RightToLeft;
    const bool archived = e.deletedAt.has_value();
    p->setPen(QPen(archived ? tint(warning, 0.5) : appColors().border, 1));
    p->setBrush(archived ? tint(warning, 0.05) : scheme.surface);
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const QColor colour = archived ? warning : EventColors::forEvent(e);
    const QRect square(rtl ? card.right() - 12 - 40 : card.left() + 12, card.center().y() - 20, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(tint(colour, 0.1));
    p->drawRoundedRect(square, 8, 8);
    p->drawPixmap(square.topLeft() + QPoint(10, 10),
                  MaterialIcons::cachedPixmap(archived ? char16_t(0xe149) : char16_t(0xe878), colour, 20));

    const CardLayout layout = layoutCard(e, card.width(), p->font());
    const int buttonsWidth = 2 * kButton + 6 + 20;
    const int textStart = rtl ? card.left() + buttonsWidth : square.right() + 12;
    const int textEnd = rtl ? square.left() - 12 : card.right() - buttonsWidth;
    const int textWidth = std::max(0, textEnd - textStart);
    const int lineY = card.top() + layout.lineY;

    const QFont base = p->font();
    QFont name = base;
    name.setPixelSize(15);
    name.setWeight(QFont::DemiBold);
    p->setFont(name);
    const int nameWidth = layout.nameWidth;
    p->setPen(archived ? appColors().textSecondary : scheme.onSurface);
    const QRect nameRect(rtl ? textEnd - nameWidth : textStart, lineY - 11, nameWidth, 22);
    // AlignAbsolute stops Qt from swapping left and right by layout direction, as `rtl` has
    // already picked the side.
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                p->fontMetrics().elidedText(e.name, Qt::ElideRight, nameWidth));
    p->setFont(base);
    if (archived) {
        const Chip badge{inProgramLanguage("Archived", "مؤرشف"), 0xe149, {}};
        const int w = pillWidth(QFontMetrics(chipFont(base)), badge);
        const QRect r(rtl ? nameRect.left() - 8 - w : nameRect.right() + 1 + 8, lineY - 10, w, 20);
        paintPill(p, r, badge, warning, tint(warning, 0.15), tint(warning, 0.15), rtl);
        p->setFont(base);
    }
    paintChips(p, card, layout, e, rtl);

    if (e.description && !e.description->isEmpty()) {
        QFont small = base;
        small.setPixelSize(13);
        small.setWeight(QFont::Normal);
        p->setFont(small);
        p->setPen(appColors().textSecondary);
        p->drawText(QRect(textStart, card.top() + layout.descriptionY, textWidth, 20),
                    Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                    p->fontMetrics().elidedText(*e.description, Qt::ElideRight, textWidth));
    }

    // An archived event changes the second button's symbol and colour, but actionAt still reports
    // Action::archive for it, so the receiver has to look at the event to tell archive from
    // restore.
    const struct {
        char16_t icon;
        QColor colour;
    } buttons[2] = {{0xe3c9, appColors().info}, {archived ? char16_t(0xe169) : char16_t(0xe149), archived ? appColors().success : warning}};
    for (int i = 0; i < 2; ++i) {
        const QRect r = buttonRect(card, i, direction);
        p->setPen(tint(buttons[i].colour, 0.3));
        p->setBrush(tint(buttons[i].colour, 0.1));
        p->drawRoundedRect(r, 8, 8);
        p->drawPixmap(r.topLeft() + QPoint(10, 10), MaterialIcons::cachedPixmap(buttons[i].icon, buttons[i].colour, 16));
    }
}

void EventCardDelegate::paintChips(QPainter* p, const QRect& card, const CardLayout& layout, const AttendanceEvent& e,
                                   bool rtl) const
{
    const auto& scheme = AppTheme::current().scheme;
    const TypeColours type = typeColours(e.eventType);
    const std::vector<Chip> chips = allChipsOf(e);
    const QFont base = p->font();
    for (std::size_t i = 0; i < chips.size() && i < layout.chips.size(); ++i) {
        const Chip& chip = chips[i];
        const QRect& at = layout.chips[i].rect;
        // Mirrors the rectangle about the card's middle. On a card 400 wide at x 0, a pill at 100
        // that is 50 wide ends at 149 and moves to 399 + 1 - 149 - 1 = 250, which leaves 100 px to
        // the right edge.
        const QRect r(rtl ? card.right() + 1 - at.right() - 1 : card.left() + at.left(), card.top() + at.top(), at.width(), at.height());
        p->setFont(base);
        if (i == 0)
            paintPill(p, r, chip, type.text, type.fill, type.outline, rtl);
        else if (chip.colour)
            paintPill(p, r, chip, *chip.colour, tint(*chip.colour, 0.1), tint(*chip.colour, 0.3), rtl);
        else
            paintPill(p, r, chip, scheme.onSurface, appColors().surfaceVariant, appColors().border, rtl);
    }
    p->setFont(base);
}

bool EventCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress &&
        event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* list = qobject_cast<const AttendanceEventListModel*>(model);
    if (!list || !list->eventAt(index.row())) return false;
    // Must be the rectangle paint uses, or the buttons would react beside where they are drawn.
    const QRect card = option.rect.adjusted(8, 0, -8, -kGap);
    const Action a = actionAt(card, static_cast<QMouseEvent*>(event)->position().toPoint(), option.direction);
    if (a == Action::none) return false;
    // Press and double click are consumed without a signal, so an action is sent only at a
    // release. A point in the gap below the card has already returned false.
    if (event->type() == QEvent::MouseButtonRelease) emit actionPressed(index.row(), a);
    return true;
}

}  // namespace orvo

#include "moc_event_card_delegate.cpp"
