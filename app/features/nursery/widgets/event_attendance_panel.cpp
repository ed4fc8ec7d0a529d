/*
 * Paints a month calendar's day cells by hand and writes one event out as a column of icon rows.
 * The calendar's event filter stores the pointer position and asks for a repaint; paintCell then
 * finds the day under it, takes the circle's fill from dayFill and asks the marked_ callback about
 * the dot. The cells read the theme at each paint, while the palette, weekday formats and arrow
 * icons keep the colours they were last given. fillEventDetails builds its rows with addRow and
 * iconSquare, in English or Arabic by the isEnglish flag.
 */
#include "app/features/nursery/widgets/event_attendance_panel.h"
#include "app/features/nursery/widgets/school_icons.h"

#include "app/l10n/bidi_text.h"
#include "app/l10n/calendar_locale.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

constexpr int kDayRow = 40;

// A date in the panel's language, as the other people and school pages write it.
QString dateInLanguage(bool isEnglish, const QDateTime& moment, const char* pattern)
{
    return cardMoment(isEnglish, moment, QString::fromLatin1(pattern));
}

// Both literals hold UTF-8 bytes, so they go through fromUtf8; read as Latin-1, the Arabic would
// come out garbled.
QString pickText(bool isEnglish, const char* en, const char* ar)
{
    return isEnglish ? QString::fromUtf8(en) : QString::fromUtf8(ar);
}

// An icon in a small square tinted with the primary colour; the glyph is kept
// on the label so what it shows can be read back.
QLabel* iconSquare(QWidget* owner, char16_t glyph, int side, int iconSize, const char* name)
{
    const QColor primary = AppTheme::current().scheme.primary;
    auto* icon = new QLabel(owner);
    icon->setObjectName(QLatin1String(name));
    icon->setProperty("glyph", int(glyph));
    icon->setFixedSize(side, side);
    icon->setAlignment(Qt::AlignCenter);
    // The owner's pixel ratio goes along so that the glyph is drawn for the screen it appears on
    // and not scaled up from a smaller image.
    icon->setPixmap(MaterialIcons::pixmap(glyph, primary, iconSize, owner->devicePixelRatioF()));
    icon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; }").arg(tintOf(primary, 26)));
    return icon;
}

// Appends one row: the icon at the start, then the small label over the value, which takes the
// remaining width. The value label carries `name` and the icon `name` plus "Icon", so "rowTime"
// also gives "rowTimeIcon"; each row needs its own name to be found by it. The widgets belong to
// `owner`, the layouts to `column`.
void addRow(QVBoxLayout* column, QWidget* owner, char16_t glyph, const QString& label, const QString& value,
            const char* name)
{
    const AppColors& colors = appColors();
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // The joined name is a temporary that lives until this statement ends, so iconSquare may read
    // the pointer while it runs but must not keep it.
    row->addWidget(iconSquare(owner, glyph, 28, 16, (QByteArray(name) + "Icon").constData()), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    row->addLayout(texts, 1);
    auto* l = new QLabel(label, owner);
    TextLook::apply(l, 11, QFont::Normal, colors.textSecondary);
    auto* v = new QLabel(value, owner);
    v->setObjectName(QLatin1String(name));
    v->setTextFormat(Qt::PlainText);  // typed descriptions and places, never markup
    v->setWordWrap(true);
    // A label aligns by its text's own direction: a Latin date on an Arabic
    // page went to the far side, away from its label.
    v->setAlignment(Qt::AlignAbsolute | Qt::AlignTop |
                    (owner->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    TextLook::apply(v, 13, QFont::DemiBold, colors.textStrong);
    texts->addWidget(l);
    texts->addWidget(v);
    column->addLayout(row);
}

}  // namespace

// An empty `marked` is allowed and means no dots. `today` is taken once, here; painting compares
// with the stored day and does not ask the clock again.
EventMonthCalendar::EventMonthCalendar(Marked marked, QWidget* parent, QDate today)
    : QCalendarWidget(parent), marked_(std::move(marked)), today_(today)
{
    // A locale set on the widget itself is not replaced by one inherited from the parent, so an
    // Arabic page does not change the month and weekday names.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setGridVisible(false);
    const ColorSchemeData& scheme = AppTheme::current().scheme;
    // The chosen day in the theme's primary colour, not the platform's highlight.
    QPalette shades = palette();
    shades.setColor(QPalette::Highlight, scheme.primary);
    shades.setColor(QPalette::HighlightedText, scheme.onPrimary);
    setPalette(shades);
    QTextCharFormat todayFormat = dateTextFormat(today_);
    todayFormat.setFontWeight(QFont::Bold);
    todayFormat.setForeground(scheme.primary);
    setDateTextFormat(today_, todayFormat);
    // Weekends read like any other day.
    QTextCharFormat plain;
    // Qt shows weekends in red by default. paintCell picks the ink of the day numbers itself, so
    // these formats matter for the weekday names in the header row.
    plain.setForeground(palette().color(QPalette::Text));
    setWeekdayTextFormat(Qt::Saturday, plain);
    setWeekdayTextFormat(Qt::Sunday, plain);
    if (auto* view = findChild<QAbstractItemView*>()) {
        // Without tracking, move events come only while a button is held and hovering would not
        // show. They are delivered to the viewport, not to the view, so the filter goes there.
        view->setMouseTracking(true);
        view->viewport()->installEventFilter(this);
    }
    // Rows of at least 40 pixels: the weekday names and six weeks under the month bar.
    const QWidget* bar = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    // The seven rows are one of weekday names and six of days. With no bar found, the sum is 32 +
    // 7 * 40 + 12 = 324 pixels.
    setMinimumHeight((bar ? bar->sizeHint().height() : 32) + 7 * kDayRow + 12);
    paintArrows();
}

// Finds the two buttons by the object names Qt gives them inside QCalendarWidget; a button that is
// not found is left alone. In a right-to-left layout the buttons change sides, so the chevrons are
// swapped to keep pointing outwards. Must run again whenever Qt resets the icons.
void EventMonthCalendar::paintArrows()
{
    const QColor foreground = AppTheme::current().scheme.onPrimary;
    const bool rtl = isRightToLeft();
    const auto paint = [&](const char* name, char16_t glyph) {
        if (auto* button = findChild<QToolButton*>(QLatin1String(name))) {
            button->setIcon(MaterialIcons::icon(glyph, foreground, 24));
            button->setIconSize(QSize(24, 24));
        }
    };
    paint("qt_calendar_prevmonth", rtl ? school_icon::chevronRight : school_icon::chevronLeft);
    paint("qt_calendar_nextmonth", rtl ? school_icon::chevronLeft : school_icon::chevronRight);
}

bool EventMonthCalendar::event(QEvent* event)
{
    // The base class goes first: its handling of a direction change sets the icons that
    // paintArrows then replaces. In the other order the stock arrows would win.
    const bool handled = QCalendarWidget::event(event);
    // The widget puts its stock arrows back when the direction changes.
    if (event->type() == QEvent::LayoutDirectionChange) paintArrows();
    return handled;
}

// Only notes where the pointer is, in viewport coordinates, the same ones paintCell gets its cells
// in. Leaving sets (-1, -1), a point inside no cell. The whole viewport is repainted so that the
// day just left loses its tint as the new one gains it. Events are passed on to the base class,
// which needs them for its own work.
bool EventMonthCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
        pointer_ = event->type() == QEvent::MouseMove ? static_cast<QMouseEvent*>(event)->position().toPoint()
                                                      : QPoint(-1, -1);
        if (event->type() == QEvent::Leave) hovered_ = QDate();
        if (auto* viewport = qobject_cast<QWidget*>(watched)) viewport->update();
    }
    return QCalendarWidget::eventFilter(watched, event);
}

// The cases are tried in order, so a chosen day that is also today gets the solid fill and not
// today's tint. Other fills are the primary colour made translucent: today at 15 %, or 25 % under
// the pointer, and another hovered day at 12 %.
QColor EventMonthCalendar::dayFill(QDate date, bool hovered) const
{
    const QColor primary = AppTheme::current().scheme.primary;
    if (date == selectedDate()) {
        // The mix is computed into an opaque colour: a channel of 0.2 becomes 0.2 * 0.85 + 0.15 =
        // 0.32.
        if (!hovered) return primary;
        // White at 15 % over the primary colour.
        return QColor::fromRgbF(primary.redF() * 0.85f + 0.15f, primary.greenF() * 0.85f + 0.15f,
                                primary.blueF() * 0.85f + 0.15f);
    }
    QColor tint = primary;
    if (date == today_) tint.setAlphaF(hovered ? 0.25 : 0.15);
    else if (hovered) tint.setAlphaF(0.12);
    else return Qt::transparent;
    return tint;
}

// Draws one cell from scratch, without calling the base class, in the order background, circle,
// number, dot, so that each lies over the one before. The painter is shared by the cells, hence
// the save and restore around the changes.
void EventMonthCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    const bool hovered = rect.contains(pointer_);
    // Painting is where a pointer position becomes a date, so hoveredDate() follows a move only
    // after the next repaint. The method is const, which is why hovered_ is mutable.
    if (hovered) hovered_ = date;
    const QColor primary = AppTheme::current().scheme.primary;
    const bool selected = date == selectedDate();
    const bool today = date == today_;
    painter->save();
    // The view has already washed the chosen cell's square; only its circle shows.
    painter->fillRect(rect, palette().color(QPalette::Base));
    painter->setRenderHint(QPainter::Antialiasing);
    // The day's number in a circle inside a one-pixel margin.
    const qreal side = std::min(rect.width(), rect.height()) - 2;
    // QRect::center() rounds down to a whole pixel, and the added half moves it to the middle of
    // that pixel. A cell of 50 by 40 gives a side of 38.
    const QRectF circle(rect.center().x() + 0.5 - side / 2.0, rect.center().y() + 0.5 - side / 2.0, side, side);
    painter->setPen(today && !selected ? QPen(primary, 1) : QPen(Qt::NoPen));
    painter->setBrush(dayFill(date, hovered));
    // A one-pixel pen straddles the outline, so drawing half a pixel further in keeps today's ring
    // inside the circle.
    painter->drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    QFont f = font();
    f.setBold(selected || today);
    painter->setFont(f);
    // The first match wins: chosen, then today, then days outside the month shown, which are
    // greyed. Today therefore keeps its primary ink even when seen from a neighbouring month.
    QColor ink = palette().color(QPalette::Text);
    if (selected) ink = AppTheme::current().cardColor;
    else if (today) ink = primary;
    else if (date.month() != monthShown() || date.year() != yearShown()) ink = palette().color(QPalette::PlaceholderText);
    painter->setPen(ink);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    // The test of marked_ comes first because calling an empty std::function throws. On the chosen
    // day the dot takes the card colour, since a primary one would vanish where it meets the
    // primary fill.
    if (marked_ && marked_(date)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(selected ? AppTheme::current().cardColor : primary);
        painter->drawEllipse(QPointF(rect.center().x() + 0.5, rect.bottom() - 4.5), 2.5, 2.5);
    }
    painter->restore();
}

// HexArgb puts the alpha first, as Qt style sheets read it: pure red at 26 gives "#1aff0000". An
// alpha already in `color` is replaced, not multiplied.
QString tintOf(const QColor& color, int alpha)
{
    return QColor(color.red(), color.green(), color.blue(), alpha).name(QColor::HexArgb);
}

// 11, 12 and 13 take "th" despite their last digit, so they are sorted out before it is looked at:
// 12 gives "12th", but 22 gives "22nd".
QString englishOrdinal(int day)
{
    const int lastTwo = day % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (day % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    return QString::number(day) + QLatin1String(suffix);
}

// Weekly days count from 1 for Monday to 7 for Sunday, so {1, 3} names Mon and Wed; a number
// outside that range shows as "?" and never indexes the tables. A weekly pattern without days
// falls back to the plain word. The monthly day is taken from `start`, and without one only the
// word is returned.
QString formatRecurrencePattern(const RecurrencePattern& pattern, const std::optional<QDateTime>& start, bool isEnglish)
{
    static const char* const en[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const ar[] = {"إثنين", "ثلاثاء", "أربعاء", "خميس", "جمعة", "سبت", "أحد"};
    switch (pattern.frequency) {
    case RecurrenceFrequency::daily: return pickText(isEnglish, "Daily", "يومياً");
    case RecurrenceFrequency::weekly: {
        if (!pattern.daysOfWeek || pattern.daysOfWeek->empty()) return pickText(isEnglish, "Weekly", "أسبوعياً");
        QStringList names;
        for (const int d : *pattern.daysOfWeek)
            names << (d >= 1 && d <= 7 ? pickText(isEnglish, en[d - 1], ar[d - 1]) : QStringLiteral("?"));
        return listInLine(names, !isEnglish);
    }
    case RecurrenceFrequency::monthly: {
        const QString word = pickText(isEnglish, "Monthly", "شهرياً");
        if (!start) return word;
        const int day = start->date().day();
        return word + QStringLiteral(" (") + (isEnglish ? englishOrdinal(day) : QStringLiteral("يوم %1").arg(day)) + QLatin1Char(')');
    }
    case RecurrenceFrequency::custom: return pickText(isEnglish, "Custom...", "مخصص...");
    }
    return {};
}

// Appends to what the column already holds, so a caller that shows another event must empty it
// first. Optional facts get a row only when the event has them; capacity, checkout and creation
// time are always written.
void fillEventDetails(QVBoxLayout* column, QWidget* owner, const AttendanceEvent& event, bool isEnglish)
{
    auto* name = new QLabel(event.name, owner);
    name->setObjectName(QStringLiteral("panelEventName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignAbsolute | Qt::AlignTop |
                       (owner->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    TextLook::apply(name, 16, QFont::Bold, appColors().textStrong);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(iconSquare(owner, EventPanelIcons::event, 36, 20, "panelEventIcon"));
    heading->addWidget(name, 1);
    column->addLayout(heading);
    // English names the type by its identifier in capitals; Arabic by the words the type filter uses.
    const char* arabicType = event.eventType == EventType::recurring   ? "متكرر"
                             : event.eventType == EventType::oneTime ? "مرة واحدة"
                                                                     : "فاصل زمني";
    auto* type = new QLabel(isEnglish ? eventTypeName(event.eventType).toUpper() : QString::fromUtf8(arabicType), owner);
    type->setObjectName(QStringLiteral("panelEventType"));
    const QColor primary = AppTheme::current().scheme.primary;
    type->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 2px 8px; }")
                            .arg(tintOf(primary, 30), primary.name()));
    // The alignment keeps the tinted label as wide as its text; without it the label would stretch
    // across the column.
    column->addWidget(type, 0, Qt::AlignLeading);
    if (event.description && !event.description->isEmpty())
        addRow(column, owner, EventPanelIcons::description, pickText(isEnglish, "Description", "الوصف"), *event.description, "rowDescription");
    if (event.eventType == EventType::recurring && event.recurrencePattern)
        addRow(column, owner, EventPanelIcons::repeat, pickText(isEnglish, "Recurring", "متكرر"),
               formatRecurrencePattern(*event.recurrencePattern, event.recurrenceStartDate, isEnglish), "rowRecurring");
    // An open time or a missing start gives no row at all. The end is optional: 09:00 and 10:30
    // give "09:00 - 10:30", a start alone "09:00".
    if (event.timeConstraint && !event.timeConstraint->isOpenTime && event.timeConstraint->startTime) {
        QString time = event.timeConstraint->startTime->toString(QStringLiteral("HH:mm"));
        if (event.timeConstraint->endTime) time += QStringLiteral(" - ") + event.timeConstraint->endTime->toString(QStringLiteral("HH:mm"));
        addRow(column, owner, EventPanelIcons::clock, pickText(isEnglish, "Time", "الوقت"), time, "rowTime");
    }
    if (event.location)
        addRow(column, owner, EventPanelIcons::place, pickText(isEnglish, "Location", "الموقع"),
               event.location->name.value_or(pickText(isEnglish, "Unknown location", "موقع غير معروف")), "rowLocation");
    if (event.eventDate)
        addRow(column, owner, EventPanelIcons::day, pickText(isEnglish, "Event Date", "تاريخ الفعالية"),
               dateInLanguage(isEnglish, *event.eventDate, "dddd, MMMM d, yyyy"), "rowEventDate");
    // The start date alone decides whether the period is shown; a missing end reads as ongoing.
    if (event.recurrenceStartDate) {
        const QString end = event.recurrenceEndDate ? dateInLanguage(isEnglish, *event.recurrenceEndDate, "MMM d, yyyy")
                                                    : pickText(isEnglish, "Ongoing", "مستمر");
        addRow(column, owner, EventPanelIcons::dateRange, pickText(isEnglish, "Recurrence Period", "فترة التكرار"),
               dateInLanguage(isEnglish, *event.recurrenceStartDate, "MMM d, yyyy") + QStringLiteral(" - ") + end, "rowPeriod");
    }
    addRow(column, owner, EventPanelIcons::people, pickText(isEnglish, "Capacity", "السعة"),
           event.capacity ? QString::number(*event.capacity) + pickText(isEnglish, " attendees", " حضور")
                          : pickText(isEnglish, "Unlimited", "غير محدود"),
           "rowCapacity");
    addRow(column, owner, event.requiresCheckout ? EventPanelIcons::logOut : EventPanelIcons::logIn,
           pickText(isEnglish, "Checkout Required", "يتطلب تسجيل الخروج"),
           event.requiresCheckout ? pickText(isEnglish, "Yes", "نعم") : pickText(isEnglish, "No", "لا"), "rowCheckout");
    addRow(column, owner, EventPanelIcons::history, pickText(isEnglish, "Created", "تم الإنشاء"), dateInLanguage(isEnglish, event.createdAt, "MMM d, yyyy HH:mm"),
           "rowCreated");
}

}  // namespace orvo
