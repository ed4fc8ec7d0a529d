#include "app/features/hr/widgets/leave_calendar.h"

#include "app/l10n/calendar_locale.h"
#include "app/widgets/calendar_days_accessible.h"


#include <QEvent>
#include <QTableView>
#include <QWheelEvent>
#include <QLocale>
#include <QPainter>
#include <QTextCharFormat>

#include <algorithm>

namespace orvo {

namespace {

// Deep enough that a white number on it reads (4.5:1 and more).
const QColor kAccent(0x7C, 0x3A, 0xED);
const QColor kLeave(0xF9, 0x73, 0x16);
const QColor kSelected(0xDD, 0xD6, 0xFE);
// The selected day's number on its light disc, whatever the theme's text.
const QColor kOnSelected(0x2E, 0x10, 0x65);

}  // namespace

LeaveCalendar::LeaveCalendar(QWidget* parent) : QCalendarWidget(parent), today_(QDate::currentDate())
{
    setMinimumDate(QDate(2020, 1, 1));
    setMaximumDate(QDate(2030, 12, 31));
    // Day and month names in the program's language.
    setLocale(calendarLocale());
    setFirstDayOfWeek(Qt::Sunday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(false);
    // The other months' days are painted blank: assistive tools skip them too.
    CalendarDaysAccessible::showOnlyItsMonth(this);
    // Weekends look like any other day: leave counts them alike.
    QTextCharFormat plain;
    plain.setForeground(palette().color(QPalette::Text));
    setWeekdayTextFormat(Qt::Saturday, plain);
    setWeekdayTextFormat(Qt::Sunday, plain);
    // The grid's own square highlight would cover the cell; the selected day
    // gets a disc of its own in paintCell.
    QPalette look = palette();
    look.setColor(QPalette::Highlight, Qt::transparent);
    look.setColor(QPalette::HighlightedText, look.color(QPalette::Text));
    setPalette(look);
    // The program's sheet gives the grid's view its square highlight again.
    setStyleSheet(QStringLiteral("QTableView#qt_calendar_calendarview { selection-background-color: transparent;"
                                 " selection-color: palette(text); }"));
    view_ = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    connect(this, &QCalendarWidget::currentPageChanged, this, [this] { hideEmptyWeeks(); });
    if (view_) view_->viewport()->installEventFilter(this);
    hideEmptyWeeks();
}

bool LeaveCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !view_ || watched != view_->viewport())
        return QCalendarWidget::eventFilter(watched, event);
    // Down or away turns to the next month, as a list scrolls on.
    wheelAngle_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
    while (wheelAngle_ >= 120) {
        wheelAngle_ -= 120;
        emit monthStepRequested(-1);
    }
    while (wheelAngle_ <= -120) {
        wheelAngle_ += 120;
        emit monthStepRequested(1);
    }
    return true;
}

QDate LeaveCalendar::firstShownDay() const
{
    const QDate first(yearShown(), monthShown(), 1);
    // As the grid lays out a page: at least one day of the month before.
    int before = (first.dayOfWeek() - int(firstDayOfWeek()) + 7) % 7;
    if (before < 1) before += 7;
    return first.addDays(-before);
}

std::vector<QDate> LeaveCalendar::shownWeeks() const
{
    std::vector<QDate> weeks;
    const QDate start = firstShownDay();
    for (int week = 0; week < 6; ++week)
        if (!view_ || !view_->isRowHidden(week + 1)) weeks.push_back(start.addDays(7 * week));
    return weeks;
}

void LeaveCalendar::hideEmptyWeeks()
{
    if (!view_) return;
    const QDate start = firstShownDay();
    for (int week = 0; week < 6; ++week) {
        const QDate sunday = start.addDays(7 * week), saturday = sunday.addDays(6);
        const bool ofMonth = (sunday.month() == monthShown() && sunday.year() == yearShown()) ||
                             (saturday.month() == monthShown() && saturday.year() == yearShown());
        // Row 0 holds the day names.
        view_->setRowHidden(week + 1, !ofMonth);
    }
}

bool LeaveCalendar::event(QEvent* event)
{
    const bool done = QCalendarWidget::event(event);
    if (event->type() == QEvent::LocaleChange && firstDayOfWeek() != Qt::Sunday) {
        setFirstDayOfWeek(Qt::Sunday);
        hideEmptyWeeks();
    }
    return done;
}

void LeaveCalendar::setLeaveDays(std::set<QDate> days)
{
    leaveDays_ = std::move(days);
    updateCells();
}

void LeaveCalendar::setToday(const QDate& today)
{
    today_ = today;
    updateCells();
}

void LeaveCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    // Days of the neighbouring months stay blank.
    if (date.month() != monthShown() || date.year() != yearShown()) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = date == selectedDate();
    const bool isToday = date == today_;
    const bool onLeave = leaveDays_.count(date) > 0;
    const int side = std::min(rect.width(), rect.height()) - 6;
    const QRect disc(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QColor text = palette().color(QPalette::Text);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(kSelected);
        painter->drawEllipse(disc);
        text = kOnSelected;
    } else if (isToday) {
        painter->setPen(onLeave ? QPen(kLeave, 2) : Qt::NoPen);
        painter->setBrush(kAccent);
        painter->drawEllipse(disc);
        text = Qt::white;
    }
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    if (onLeave) {
        const int dot = std::max(4, side / 7);
        painter->setPen(Qt::NoPen);
        painter->setBrush(kLeave);
        painter->drawEllipse(QRect(rect.center().x() - dot / 2, disc.bottom() - dot - 1, dot, dot));
    }
    painter->restore();
}

}  // namespace orvo

#include "moc_leave_calendar.cpp"
