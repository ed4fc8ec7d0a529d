#include "app/features/nursery/pages/event_card_delegate.h"

#include "app/features/contacts/widgets/contact_text.h"
#include "app/features/nursery/pages/attendance_event_list_model.h"
#include "app/features/nursery/widgets/event_colors.h"
#include "app/theme/app_theme.h"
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
    return {QColor(0xE6, 0x51, 0x00), QColor(0xFF, 0xF3, 0xE0), QColor(0xFF, 0xCC, 0x80)};
}

std::vector<Chip> chipsOf(const AttendanceEvent& e)
{
    std::vector<Chip> chips;
    if (e.isRecurring() && e.recurrencePattern)
        chips.push_back({EventCardDelegate::recurrenceText(*e.recurrencePattern, e.recurrenceStartDate), 0xe040, {}});
    const std::optional<TimeConstraint>& c = e.timeConstraint;
    if (c && !c->isOpenTime && c->startTime) {
        QString time = c->startTime->toString(QStringLiteral("HH:mm"));
        if (c->endTime) time += QStringLiteral(" - ") + c->endTime->toString(QStringLiteral("HH:mm"));
        chips.push_back({time, 0xe8b5, {}});
    }
    if (e.location) chips.push_back({e.location->name.value_or(contactText("Location", "الموقع")), 0xe55f, {}});
    if (e.capacity) chips.push_back({QString::number(*e.capacity), 0xe7fb, {}});
    if (e.requiresCheckout) chips.push_back({contactText("Checkout", "تسجيل خروج"), 0xe9ba, appColors().warning});
    return chips;
}

// Draws a chip or badge starting at x (its end at x when right to left); its width.
int paintPill(QPainter* p, int x, int centreY, const Chip& chip, const QColor& fg, const QColor& fill,
              const QColor& outline, bool rtl)
{
    QFont f = p->font();
    f.setPointSize(8);
    f.setWeight(QFont::DemiBold);
    p->setFont(f);
    const int iconWidth = chip.icon ? 18 : 0;
    const int w = p->fontMetrics().horizontalAdvance(chip.text) + iconWidth + 12;
    const QRect r(rtl ? x - w : x, centreY - 10, w, 20);
    p->setPen(QPen(outline, 0.5));
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(r), 4, 4);
    // The icon leads in either direction; times read left to right.
    if (chip.icon)
        p->drawPixmap(QPoint(rtl ? r.right() - 6 - 13 : r.left() + 6, centreY - 6), MaterialIcons::cachedPixmap(chip.icon, fg, 13));
    p->setPen(fg);
    const Qt::LayoutDirection direction = p->layoutDirection();
    p->setLayoutDirection(Qt::LeftToRight);
    p->drawText(rtl ? r.adjusted(6, 0, -6 - iconWidth, 0) : r.adjusted(6 + iconWidth, 0, -6, 0),
                Qt::AlignVCenter | Qt::AlignHCenter, chip.text);
    p->setLayoutDirection(direction);
    return w;
}

QRect buttonRect(const QRect& card, int position, Qt::LayoutDirection direction)
{
    // Edit, then Archive or Restore, at the card's end.
    const int y = card.center().y() - EventCardDelegate::kButton / 2;
    const int fromEnd = 12 + (1 - position) * (EventCardDelegate::kButton + 6);
    const int x = direction == Qt::RightToLeft ? card.left() + fromEnd : card.right() - fromEnd - EventCardDelegate::kButton;
    return {x, y, EventCardDelegate::kButton, EventCardDelegate::kButton};
}

}  // namespace

EventCardDelegate::EventCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

EventCardDelegate::Action EventCardDelegate::actionAt(const QRect& card, const QPoint& pos, Qt::LayoutDirection direction)
{
    if (buttonRect(card, 0, direction).contains(pos)) return Action::edit;
    if (buttonRect(card, 1, direction).contains(pos)) return Action::archive;
    return card.contains(pos) ? Action::tap : Action::none;
}

QString EventCardDelegate::recurrenceText(const RecurrencePattern& pattern, const std::optional<QDateTime>& date)
{
    static const char* english[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* arabic[] = {"إثنين", "ثلاثاء", "أربعاء", "خميس", "جمعة", "سبت", "أحد"};
    switch (pattern.frequency) {
    case RecurrenceFrequency::daily: return contactText("Daily", "يومياً");
    case RecurrenceFrequency::weekly: {
        if (!pattern.daysOfWeek || pattern.daysOfWeek->empty()) return contactText("Weekly", "أسبوعياً");
        QStringList names;
        // A number outside 1..7 is shown as the number itself.
        for (int d : *pattern.daysOfWeek)
            names << (d >= 1 && d <= 7 ? contactText(english[d - 1], arabic[d - 1]) : QString::number(d));
        return names.join(QStringLiteral(", "));
    }
    case RecurrenceFrequency::monthly: {
        const QString word = contactText("Monthly", "شهرياً");
        if (!date || !date->isValid()) return word;
        return word + QStringLiteral(" (") + ordinal(date->date().day()) + QLatin1Char(')');
    }
    case RecurrenceFrequency::custom: break;
    }
    return contactText("Custom...", "مخصص...");
}

QString EventCardDelegate::ordinal(int number)
{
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
    case EventType::oneTime: return QStringLiteral("One Time");
    case EventType::recurring: return contactText("Recurring", "متكرر");
    case EventType::scheduledInterval: break;
    }
    return QStringLiteral("Scheduled Interval");
}

QStringList EventCardDelegate::chipTexts(const AttendanceEvent& event)
{
    QStringList texts;
    for (const Chip& chip : chipsOf(event)) texts << chip.text;
    return texts;
}

QSize EventCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (index.data(AttendanceEventListModel::progressRole).toBool()) return {200, 48};
    return {200, kCardHeight + kGap};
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
        p->drawArc(QRect(option.rect.center().x() - 10, option.rect.center().y() - 10, 20, 20), 90 * 16, 270 * 16);
    } else {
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

    const int buttonsWidth = 2 * kButton + 6 + 20;
    const int textStart = rtl ? card.left() + buttonsWidth : square.right() + 12;
    const int textEnd = rtl ? square.left() - 12 : card.right() - buttonsWidth;
    const int textWidth = std::max(0, textEnd - textStart);
    const bool described = e.description && !e.description->isEmpty();
    const int lineY = described ? card.top() + 24 : card.center().y();

    QFont name = p->font();
    name.setPointSize(11);
    name.setWeight(QFont::DemiBold);
    p->setFont(name);
    const int nameWidth = std::min(p->fontMetrics().horizontalAdvance(e.name) + 2, std::max(0, textWidth / 2));
    p->setPen(archived ? appColors().textSecondary : scheme.onSurface);
    const QRect nameRect(rtl ? textEnd - nameWidth : textStart, lineY - 11, nameWidth, 22);
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                p->fontMetrics().elidedText(e.name, Qt::ElideRight, nameWidth));
    int x = rtl ? nameRect.left() - 8 : nameRect.right() + 8;
    if (archived) {
        const int w = paintPill(p, x, lineY, {contactText("Archived", "مؤرشف"), 0xe149, {}}, warning,
                                tint(warning, 0.15), tint(warning, 0.15), rtl);
        x += rtl ? -w - 4 : w + 4;
    }
    paintChips(p, x + (rtl ? -4 : 4), rtl ? textStart : textEnd, lineY, e, rtl);

    if (described) {
        QFont small = p->font();
        small.setPointSize(9);
        small.setWeight(QFont::Normal);
        p->setFont(small);
        p->setPen(appColors().textSecondary);
        p->drawText(QRect(textStart, lineY + 12, textWidth, 20),
                    Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                    p->fontMetrics().elidedText(*e.description, Qt::ElideRight, textWidth));
    }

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

int EventCardDelegate::paintChips(QPainter* p, int x, int end, int centreY, const AttendanceEvent& e, bool rtl) const
{
    // One line of chips; those that no longer fit are left out.
    const auto& scheme = AppTheme::current().scheme;
    const TypeColours type = typeColours(e.eventType);
    std::vector<Chip> chips = chipsOf(e);
    chips.insert(chips.begin(), Chip{typeLabel(e.eventType), 0, {}});
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const Chip& chip = chips[i];
        QFont f = p->font();
        f.setPointSize(8);
        const int need = QFontMetrics(f).horizontalAdvance(chip.text) + (chip.icon ? 18 : 0) + 14;
        if (rtl ? x - need < end : x + need > end) break;
        int w = 0;
        if (i == 0)
            w = paintPill(p, x, centreY, chip, type.text, type.fill, type.outline, rtl);
        else if (chip.colour)
            w = paintPill(p, x, centreY, chip, *chip.colour, tint(*chip.colour, 0.1), tint(*chip.colour, 0.3), rtl);
        else
            w = paintPill(p, x, centreY, chip, scheme.onSurface, appColors().surfaceVariant, appColors().border, rtl);
        x += rtl ? -(w + 6) : w + 6;
    }
    return x;
}

bool EventCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress &&
        event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* list = qobject_cast<const AttendanceEventListModel*>(model);
    if (!list || !list->eventAt(index.row())) return false;
    const QRect card = option.rect.adjusted(8, 0, -8, -kGap);
    const Action a = actionAt(card, static_cast<QMouseEvent*>(event)->position().toPoint(), option.direction);
    if (a == Action::none) return false;
    if (event->type() == QEvent::MouseButtonRelease) emit actionPressed(index.row(), a);
    return true;
}

}  // namespace orvo

#include "moc_event_card_delegate.cpp"
