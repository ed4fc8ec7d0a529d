/*
 * Builds a widget tree that shows the controller's loaded attendance records and pending sessions
 * as a year, month, week or day. build() reads the controller's current view and hands over to one
 * builder, which sorts the records into cells by date and hour and turns them into chips. A chip
 * holds copies of its record or session and of the callback, while day and month cells call the
 * controller they captured by reference, so the controller must outlive the widgets. Many style
 * rules select by object name, so a cell's name and its rule have to change together.
 */
#include "app/features/nursery/widgets/attendance_history_views.h"
#include "app/l10n/calendar_locale.h"
#include "app/l10n/program_language.h"

#include "app/features/nursery/widgets/attendance_history_format.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/plain_tool_tip.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvo {
namespace {

using Fmt = AttendanceHistoryFormat;

// A one-line label that cuts its text with an ellipsis to the width it is
// given (a week column's chip is as wide as its column).
class ElidingLabel : public QLabel {
public:
    // full_ keeps the uncut text, because setText() replaces what the label holds with the
    // shortened form. The 110 px cut here stands until the first resize.
    ElidingLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text))
    {
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, 110));
    }
    // Its name up to 110 px when there is room; down to a sliver of it when not.
    QSize sizeHint() const override { return {std::min(fontMetrics().horizontalAdvance(full_), 110) + 2, QLabel::sizeHint().height()}; }
    // Lets a layout squeeze the label to 24 px. The inherited hint follows the text being shown
    // and would hold a narrow column open.
    QSize minimumSizeHint() const override { return {24, QLabel::minimumSizeHint().height()}; }

protected:
    // Cuts from full_ again, not from the text on show, so letters come back when the label
    // widens. The hinted width is measured on full_ too, so the setText() here does not alter it
    // and a resize does not set off another.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::min(width(), 110)));
    }

private:
    QString full_;
};

// A week view's day header: the short weekday, the day number in a circle
// (filled for today) and under it a dot for records and a violet one for
// pending sessions. Tapping it opens the day.
class WeekDayHeader : public QWidget {
public:
    // The flags are fixed for the header's lifetime; a change in the data needs a new header.
    WeekDayHeader(QDate day, bool today, bool records, bool pending, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), day_(day), today_(today), records_(records), pending_(pending), onTap_(std::move(onTap))
    {
        setObjectName(QStringLiteral("weekDayHeader"));
        QStringList dots;
        if (records) dots << QStringLiteral("records");
        if (pending) dots << QStringLiteral("pending");
        // Holds "records", "pending", "records,pending" or nothing. paintEvent() draws from the
        // members, so changing this property later would not change the picture.
        setProperty("dots", dots.join(QLatin1Char(',')));
        setProperty("today", today);
        // The painted parts sit at fixed heights: weekday 2 to 20, circle 22 to 48, dots 53 to 59.
        // A smaller minimum than 64 could cut the dots off.
        setMinimumHeight(64);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = palette().color(QPalette::Highlight);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(0, 2, width(), 18), Qt::AlignCenter, inCalendarLanguage(day_, QStringLiteral("ddd")));
        // Centred on the width: in a 70 px column the 26 px circle runs from 22 to 48.
        const QRectF circle(width() / 2.0 - 13, 22, 26, 26);
        QFont number = font();
        number.setBold(today_);
        p.setFont(number);
        if (today_) {
            p.setPen(Qt::NoPen);
            p.setBrush(primary);
            p.drawEllipse(circle);
            p.setPen(palette().color(QPalette::HighlightedText));
        } else {
            p.setPen(QPen(palette().color(QPalette::Mid), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle);
            p.setPen(palette().color(QPalette::WindowText));
        }
        p.drawText(circle, Qt::AlignCenter, QString::number(day_.day()));
        std::vector<QColor> dots;
        if (records_) dots.push_back(primary);
        if (pending_) dots.push_back(Fmt::pendingColor());
        // Dots are 6 px wide and 8 px apart from left edge to left edge, so n of them take n * 8 -
        // 2 px. Two take 14 and start 7 px left of the middle; one takes 6 and starts 3 px left.
        const double start = width() / 2.0 - (double(dots.size()) * 8 - 2) / 2;
        p.setPen(Qt::NoPen);
        for (std::size_t i = 0; i < dots.size(); ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(QRectF(start + double(i) * 8, 53, 6, 6));
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // A tap handled here stops here: the cell under the chip opened its
        // own popup on the same press (two popups, one left after Close).
        if (onTap_ && event->button() == Qt::LeftButton) {
            event->accept();
            onTap_();
            return;
        }
        // The base class ignores the press, so Qt passes it on to the parent widget.
        QWidget::mousePressEvent(event);
    }

private:
    QDate day_;
    bool today_;
    bool records_;
    bool pending_;
    std::function<void()> onTap_;
};

// Today's column: a faint primary tint; the current hour's cell a thicker primary top border.
void markTodayCell(QWidget* cell, const QColor& primary, bool currentHour)
{
    // A plain QWidget needs this attribute to be sure of painting a style sheet background.
    cell->setAttribute(Qt::WA_StyledBackground);
    // The selector is built from the cell's object name, so the name must be set before this call.
    // Selecting by name also keeps the tint and the border off the chips inside. The tint's alpha
    // is 14 of 255, about 5%.
    cell->setStyleSheet(QStringLiteral("#%1{background:rgba(%2,%3,%4,14);%5}")
                            .arg(cell->objectName())
                            .arg(primary.red())
                            .arg(primary.green())
                            .arg(primary.blue())
                            .arg(currentHour ? QStringLiteral("border-top:2px solid %1;").arg(primary.name()) : QString()));
}

// A frame that reports a press; the views' cells and chips.
class HistoryTapFrame : public QFrame {
public:
    // An empty callback makes a passive frame: no hand cursor, and presses go on to the parent.
    HistoryTapFrame(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap))
    {
        // Tests the member, since the parameter has already been moved from.
        if (onTap_) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Handled here, the press goes no further up (see WeekDayHeader).
        if (onTap_ && event->button() == Qt::LeftButton) {
            event->accept();
            onTap_();
            return;
        }
        QFrame::mousePressEvent(event);
    }

private:
    std::function<void()> onTap_;
};

// The language is inCalendarLanguage's choice. The pattern is a Qt date format such as "MMM" or
// "dddd".
QString english(QDate day, const char* pattern)
{
    return inCalendarLanguage(day, QString::fromLatin1(pattern));
}

// Takes an hour from 0 to 23; 13 becomes "1 PM" where the markers are English. Outside that range
// QTime is invalid.
QString hourLabel(int hour)
{
    return inCalendarLanguage(QTime(hour, 0), QStringLiteral("h AP"));
}

// A tinted chip with a stronger bar on its leading edge.
QWidget* historyChip(const QColor& colour, const QString& text, std::function<void()> onTap, QWidget* parent)
{
    // The frame takes over the callback, and the parent, which must not be null because its
    // palette is read below, owns the frame.
    auto* chip = new HistoryTapFrame(std::move(onTap), parent);
    chip->setObjectName(QStringLiteral("historyChip"));
    // The text in a shade of the status colour that reads on the chip's tint.
    QColor tint = colour;
    // The same alpha of 40 is written into the style rule below. Change both together, or the ink
    // is chosen for a background the chip does not have.
    tint.setAlpha(40);
    // The chip is translucent, so the ink is fitted to the tint laid over the window colour and
    // not to the bare status colour.
    const QColor ink = readableTone(colour, toneOver(tint, parent->palette().color(QPalette::Window)));
    // The first rule matches only the frame by name, so the bar is not repeated on the label; the
    // QLabel rule reaches the text inside. The last arg() call fills %4 and %5 in one go.
    chip->setStyleSheet(QStringLiteral("#historyChip{background:rgba(%1,%2,%3,40);border-left:3px solid %4;"
                                       "border-radius:3px;} QLabel{color:%5;font-size:11px;}")
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue())
                            .arg(colour.name(), ink.name()));
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(4, 1, 4, 1);
    auto* label = new ElidingLabel(text, chip);
    // The label may show just the start of the text, so the tooltip carries all of it.
    label->setToolTip(plainToolTip(text));
    layout->addWidget(label);
    return chip;
}

// Scans all loaded records and returns copies in the controller's order. The date is compared as
// stored, with no shift to local time, unlike the times that recordChip() prints.
std::vector<AttendanceRecord> recordsOn(const AttendanceHistoryController& c, QDate day)
{
    std::vector<AttendanceRecord> out;
    for (const AttendanceRecord& r : c.records())
        if (r.attendanceDate.date() == day) out.push_back(r);
    return out;
}

// The same scan for pending sessions, which carry a plain date.
std::vector<PendingSession> pendingOn(const AttendanceHistoryController& c, QDate day)
{
    std::vector<PendingSession> out;
    for (const PendingSession& p : c.pendingSessions())
        if (p.date == day) out.push_back(p);
    return out;
}

QWidget* recordChip(const AttendanceHistoryController& c, const AttendanceRecord& r,
                    const AttendanceHistoryActions& actions, QWidget* parent)
{
    // The times the child came and went, where they were taken.
    QString times;
    // Stored moments are shown in the machine's local time zone.
    const auto at = [](const QDateTime& when) { return when.toLocalTime().toString(QStringLiteral("HH:mm")); };
    // In at 08:05 and out at 12:30 gives "08:05–12:30". With no check-out it is "08:05", with no
    // check-in "–12:30", and with neither the chip goes straight from the symbol to the event
    // name.
    if (r.checkInTime) times = at(*r.checkInTime);
    if (r.checkOutTime) times += QStringLiteral("–") + at(*r.checkOutTime);
    // figureInLine() is told the direction of the surrounding page, as the digits stand in the
    // same line as a name that may be Arabic.
    const bool rtl = parent && parent->layoutDirection() == Qt::RightToLeft;
    // Before the name, which gives way first in a narrow cell.
    return historyChip(Fmt::statusColor(r.status),
                       Fmt::statusSymbol(r.status) + QLatin1Char(' ') +
                           (times.isEmpty() ? QString() : figureInLine(times, rtl) + QLatin1Char(' ')) +
                           AttendanceHistoryViews::eventName(c, r.eventId),
                       [open = actions.openRecord, r] {
                           // Both the callback and the record were copied into the lambda, so a
                           // tap does not reach back into the controller's list or the caller's
                           // actions. With no callback set the tap does nothing, yet the chip
                           // still takes the press and the cell below does not react.
                           if (open) open(r);
                       },
                       parent);
}

QWidget* pendingChip(const PendingSession& p, const AttendanceHistoryActions& actions, QWidget* parent)
{
    // The name comes from the event held in the session itself, so no lookup by id is needed as it
    // is for a record.
    return historyChip(Fmt::pendingColor(), QStringLiteral("\u23F1 ") + p.event.name,
                       [open = actions.openPending, p] {
                           if (open) open(p);
                       },
                       parent);
}

QWidget* emptyState(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("historyEmpty"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

// Looks the event up by id. When there is none the caller's own fallback text is returned, so a
// record whose event is not loaded still gets its chip.
QString AttendanceHistoryViews::eventName(const AttendanceHistoryController& controller, qint64 eventId,
                                          const QString& unknown)
{
    const AttendanceEvent* event = controller.eventById(eventId);
    return event ? event->name : unknown;
}

QWidget* AttendanceHistoryViews::build(AttendanceHistoryController& controller, const AttendanceHistoryActions& actions,
                                       QDate today, QWidget* parent)
{
    const CalendarView view = controller.view();
    // Only the day and the week give way to the empty text. The month and the year are drawn even
    // with no data, since their cells are also the way to reach another day or month.
    if ((view == CalendarView::day || view == CalendarView::week) && controller.records().empty() &&
        controller.pendingSessions().empty())
        return emptyState(inProgramLanguage("No attendance sessions for this period", "لا توجد جلسات حضور في هذه الفترة"), parent);
    switch (view) {
    case CalendarView::year: return yearView(controller, today, parent);
    case CalendarView::month: return monthView(controller, actions, today, parent);
    case CalendarView::week: return weekView(controller, actions, today, parent);
    case CalendarView::day: return dayView(controller, actions, today, parent);
    }
    // Reached only if the view holds none of the four values; the caller still gets a widget and
    // not null.
    return new QWidget(parent);
}

QWidget* AttendanceHistoryViews::yearView(AttendanceHistoryController& c, QDate today, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* grid = new QGridLayout(view);
    const int year = c.selectedDate().year();
    const QColor primary = view->palette().color(QPalette::Highlight);
    for (int month = 1; month <= 12; ++month) {
        // year and month are copied, as the loop variable is gone by the time of the tap. The
        // controller is held by reference.
        auto* cell = new HistoryTapFrame([&c, year, month] { c.openMonth(QDate(year, month, 1)); }, view);
        cell->setObjectName(QStringLiteral("yearCell"));
        const bool current = today.year() == year && today.month() == month;
        cell->setStyleSheet(current ? QStringLiteral("#yearCell{border:2px solid %1;border-radius:8px;}").arg(primary.name())
                                    : QStringLiteral("#yearCell{border:1px solid %1;border-radius:8px;}").arg(appColors().border.name()));
        auto* layout = new QVBoxLayout(cell);
        auto* name = new QLabel(english(QDate(year, month, 1), "MMM"), cell);
        name->setAlignment(Qt::AlignCenter);
        if (current) name->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(primary.name()));
        // The text is either "-" for a month with nothing to show or two numbers around a slash.
        const QString text = Fmt::yearCellText(c.records(), year, month);
        auto* value = new QLabel(text, cell);
        value->setObjectName(QStringLiteral("yearValue"));
        value->setAlignment(Qt::AlignCenter);
        layout->addWidget(name);
        layout->addWidget(value);
        if (text != QLatin1String("-")) {
            auto* bar = new QProgressBar(cell);
            // The bar is read back from the text, so the two cannot disagree: "12/15" gives a
            // range of 0 to 15 and a value of 12. A "-" has no numbers to read, hence the check
            // above.
            const QStringList parts = text.split(QLatin1Char('/'));
            bar->setRange(0, parts.value(1).toInt());
            bar->setValue(parts.value(0).toInt());
            bar->setTextVisible(false);
            bar->setFixedHeight(4);
            bar->setStyleSheet(QStringLiteral("QProgressBar::chunk{background:#4CAF50;}"));
            layout->addWidget(bar);
        }
        // Three rows of four: July, month 7, lands in row 1, column 2.
        grid->addWidget(cell, (month - 1) / 4, (month - 1) % 4);
    }
    for (int i = 0; i < 4; ++i) grid->setColumnStretch(i, 1);
    for (int i = 0; i < 3; ++i) grid->setRowStretch(i, 1);
    return view;
}

QWidget* AttendanceHistoryViews::monthView(AttendanceHistoryController& c, const AttendanceHistoryActions& actions,
                                           QDate today, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* grid = new QGridLayout(view);
    grid->setSpacing(2);
    const QDate first(c.selectedDate().year(), c.selectedDate().month(), 1);
    // 1 January 2024 was a Monday. Only the weekday names are taken from it, so it does not need
    // to follow the shown year.
    const QDate monday(2024, 1, 1);
    for (int d = 0; d < 7; ++d) {
        auto* header = new QLabel(inCalendarLanguage(monday.addDays(d), QStringLiteral("ddd")), view);
        header->setAlignment(Qt::AlignCenter);
        // An ignored width keeps a long weekday name from widening its column.
        header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(header, 0, d);
        // Seven equal columns: a day's long chip names are cut, not Sunday's column squeezed.
        grid->setColumnStretch(d, 1);
    }
    const int rows = Fmt::monthRows(first);
    const QColor primary = view->palette().color(QPalette::Highlight);
    for (int p = 0; p < rows * 7; ++p) {
        // dayOfWeek() is 1 for Monday. For a month starting on a Thursday (4), p = 0 gives the
        // Monday three days before the 1st and p = 3 gives the 1st itself.
        const QDate day = first.addDays(p - first.dayOfWeek() + 1);
        // The month number alone is enough, because the extra days come from the month just before
        // or after.
        const bool inMonth = day.month() == first.month();
        // Days of a neighbouring month get empty lists even if data for them is loaded, so they
        // show no chips.
        const auto records = inMonth ? recordsOn(c, day) : std::vector<AttendanceRecord>{};
        const auto pending = inMonth ? pendingOn(c, day) : std::vector<PendingSession>{};
        // Stays empty for another month's day, which makes that cell passive. In the shown month a
        // day with something on it opens its details, and a day with nothing opens the day view.
        std::function<void()> tap;
        if (inMonth && (!records.empty() || !pending.empty()))
            tap = [open = actions.openDayDetails, day] {
                if (open) open(day);
            };
        else if (inMonth)
            tap = [&c, day] { c.openDay(day); };
        auto* cell = new HistoryTapFrame(tap, view);
        cell->setObjectName(QStringLiteral("monthCell"));
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Grid lines and quiet numbers from the theme: fixed light greys glared on a dark page.
        const QString lines = appColors().divider.name();
        cell->setStyleSheet(day == today ? QStringLiteral("#monthCell{background:rgba(%1,%2,%3,20);border:1px solid %4;}")
                                               .arg(primary.red())
                                               .arg(primary.green())
                                               .arg(primary.blue())
                                               .arg(lines)
                                         : QStringLiteral("#monthCell{border:1px solid %1;}").arg(lines));
        auto* layout = new QVBoxLayout(cell);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(1);
        auto* number = new QLabel(QString::number(day.day()), cell);
        number->setObjectName(QStringLiteral("dayNumber"));
        // Another month's day: quieter than this month's, still readable.
        if (!inMonth)
            number->setStyleSheet(QStringLiteral("color:%1;").arg(
                readableTone(appColors().textHint, AppTheme::current().components.dialog.background).name()));
        // Comes after the neighbouring-month style on purpose of order: setStyleSheet() replaces
        // the earlier rule, so today's look wins when today falls in the grid's outer days.
        if (day == today)
            number->setStyleSheet(QStringLiteral("background:%1;color:%2;font-weight:bold;border-radius:8px;padding:0 4px;")
                                      .arg(primary.name(), view->palette().color(QPalette::HighlightedText).name()));
        layout->addWidget(number, 0, Qt::AlignHCenter);
        // Splits the day's entries into pending chips, record chips and a remainder. The loops
        // below index the lists directly, so neither count may exceed the size of its list.
        const auto chips = Fmt::dayChips(int(records.size()), int(pending.size()));
        for (int i = 0; i < chips.pending; ++i) layout->addWidget(pendingChip(pending[i], actions, cell));
        for (int i = 0; i < chips.records; ++i) layout->addWidget(recordChip(c, records[i], actions, cell));
        if (chips.more > 0) {
            auto* more = new QLabel(inProgramLanguage("+%1 more", "+%1 أخرى").arg(chips.more), cell);
            more->setObjectName(QStringLiteral("moreLine"));
            more->setStyleSheet(QStringLiteral("color:%1;font-size:10px;").arg(primary.name()));
            layout->addWidget(more);
        }
        layout->addStretch();
        // Row 0 holds the weekday names, so cells start one row lower: p = 9 goes to row 2, column
        // 2.
        grid->addWidget(cell, 1 + p / 7, p % 7);
    }
    // Only the week rows stretch; the row of names keeps its own height.
    for (int r = 1; r <= rows; ++r) grid->setRowStretch(r, 1);
    return view;
}

QWidget* AttendanceHistoryViews::weekView(AttendanceHistoryController& c, const AttendanceHistoryActions& actions,
                                          QDate today, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* outer = new QVBoxLayout(view);
    auto* top = new QGridLayout;
    // The start of the period is taken to be a Monday, and the seven columns count on from it.
    const QDate monday = AttendanceHistoryController::periodOf(CalendarView::week, c.selectedDate()).start;
    // The same 56 px as the hour names' column below, so that the two separate grids line up.
    top->setColumnMinimumWidth(0, 56);
    bool sessionsRow = false;
    for (int d = 0; d < 7; ++d) {
        const QDate day = monday.addDays(d);
        // A record with no check-in time has no hour to stand in, so one such record in the week
        // is enough to bring in the sessions row. So is one pending session.
        for (const auto& r : recordsOn(c, day)) sessionsRow = sessionsRow || !r.checkInTime;
        sessionsRow = sessionsRow || !pendingOn(c, day).empty();
        const auto dayRecords = recordsOn(c, day);
        auto* header = new WeekDayHeader(day, day == today, !dayRecords.empty(), !pendingOn(c, day).empty(),
                                         [&c, day] { c.openDay(day); }, view);
        header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        top->setColumnStretch(d + 1, 1);
        top->addWidget(header, 0, d + 1);
    }
    if (sessionsRow) {
        auto* sessions = new QLabel(inProgramLanguage("Sessions", "الجلسات"), view);
        sessions->setFixedWidth(56);
        top->addWidget(sessions, 1, 0);
        for (int d = 0; d < 7; ++d) {
            const QDate day = monday.addDays(d);
            auto* cell = new QWidget(view);
            cell->setObjectName(QStringLiteral("sessionsCell"));
            cell->setMinimumHeight(40);
            // Seven equal columns whatever their chips' names: the chips are cut instead.
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            // The sessions row belongs to no hour, so today's cell gets the tint without the
            // current-hour border. The object name is already set, as markTodayCell() needs.
            if (day == today) markTodayCell(cell, view->palette().color(QPalette::Highlight), false);
            auto* layout = new QVBoxLayout(cell);
            layout->setContentsMargins(1, 1, 1, 1);
            for (const auto& p : pendingOn(c, day)) layout->addWidget(pendingChip(p, actions, cell));
            for (const auto& r : recordsOn(c, day))
                if (!r.checkInTime) layout->addWidget(recordChip(c, r, actions, cell));
            layout->addStretch();
            top->addWidget(cell, 1, d + 1);
        }
    }
    outer->addLayout(top);
    auto* scroll = new QScrollArea(view);
    scroll->setWidgetResizable(true);
    // The seven columns share the width; only the hours scroll.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // Kept in view at all times so that its width is a constant part of the layout; the header's
    // right margin below is set once and relies on that.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The header's columns stand over the hours' columns, beside the scroll bar.
    top->setContentsMargins(0, 0, scroll->verticalScrollBar()->sizeHint().width(), 0);
    auto* hours = new QWidget(scroll);
    auto* grid = new QGridLayout(hours);
    grid->setColumnMinimumWidth(0, 56);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // Must match the stretches of the header grid, or the day names drift away from their columns.
    for (int d = 0; d < 7; ++d) grid->setColumnStretch(d + 1, 1);
    for (int hour = Fmt::kFirstHour; hour <= Fmt::kLastHour; ++hour) {
        // The first shown hour is row 0, and the last hour is included in the loop.
        const int row = hour - Fmt::kFirstHour;
        auto* hourName = new QLabel(hourLabel(hour), hours);
        hourName->setFixedWidth(56);
        grid->addWidget(hourName, row, 0, Qt::AlignTop);
        grid->setRowMinimumHeight(row, 48);
        for (int d = 0; d < 7; ++d) {
            auto* cell = new QWidget(hours);
            cell->setObjectName(QStringLiteral("hourCell"));
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            // The date comes from the caller but the hour from the clock at the time of building.
            // The mark does not move by itself; it changes when the view is built again.
            if (monday.addDays(d) == today)
                markTodayCell(cell, view->palette().color(QPalette::Highlight), hour == QTime::currentTime().hour());
            auto* layout = new QVBoxLayout(cell);
            layout->setContentsMargins(1, 1, 1, 1);
            // Passes 2 as the last argument, where the day view passes the full number of records.
            for (const auto& r : Fmt::recordsInHour(recordsOn(c, monday.addDays(d)), hour, 2))
                layout->addWidget(recordChip(c, r, actions, cell));
            layout->addStretch();
            grid->addWidget(cell, row, d + 1);
        }
    }
    scroll->setWidget(hours);
    // The hours take all the height the header and the sessions row leave over.
    outer->addWidget(scroll, 1);
    return view;
}

QWidget* AttendanceHistoryViews::dayView(AttendanceHistoryController& c, const AttendanceHistoryActions& actions,
                                         QDate today, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* outer = new QVBoxLayout(view);
    const QDate day = c.selectedDate();
    const QColor primary = view->palette().color(QPalette::Highlight);
    auto* header = new QHBoxLayout;
    // The day number in a large circle: filled for today, else outlined.
    auto* number = new QLabel(QString::number(day.day()), view);
    number->setObjectName(QStringLiteral("dayCircle"));
    number->setAlignment(Qt::AlignCenter);
    // The side is fixed at 44 because the style's radius of 22 has to be half of it to give a
    // circle.
    number->setFixedSize(44, 44);
    number->setStyleSheet(day == today
                              ? QStringLiteral("background:%1;color:%2;font-size:20px;font-weight:bold;border-radius:22px;")
                                    .arg(primary.name(), view->palette().color(QPalette::HighlightedText).name())
                              : QStringLiteral("border:1px solid %1;font-size:20px;border-radius:22px;").arg(primary.name()));
    header->addWidget(number);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* weekday = new QLabel(english(day, "dddd"), view);
    if (day == today) weekday->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(primary.name()));
    names->addWidget(weekday);
    names->addWidget(new QLabel(english(day, "MMMM yyyy"), view));
    header->addLayout(names);
    header->addStretch();
    const auto pending = c.dayPendingSessions();
    // The records are used as loaded, with no filter by day, so the count and the rows below
    // depend on the controller holding just the selected day's records.
    if (!c.records().empty()) {
        const int n = int(c.records().size());
        // Singular and plural are whole phrases in both languages, so the number is put in after
        // the choice.
        auto* badge = new QLabel((n == 1 ? inProgramLanguage("%1 record", "%1 سجل") : inProgramLanguage("%1 records", "%1 سجلات")).arg(n),
                                 view);
        badge->setObjectName(QStringLiteral("recordBadge"));
        badge->setStyleSheet(QStringLiteral("color:%1;").arg(readableTone(primary, view->palette().color(QPalette::Window)).name()));
        header->addWidget(badge);
    }
    if (!pending.empty()) {
        auto* badge = new QLabel(inProgramLanguage("%1 pending", "%1 معلق").arg(pending.size()), view);
        badge->setObjectName(QStringLiteral("pendingBadge"));
        badge->setStyleSheet(QStringLiteral("color:%1;").arg(Fmt::pendingColor().name()));
        header->addWidget(badge);
    }
    outer->addLayout(header);
    auto* scroll = new QScrollArea(view);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* rows = new QGridLayout(body);
    rows->setColumnMinimumWidth(0, 56);
    // -1 matches no row, so another day has no current hour. Reading the clock once before the
    // loop keeps the mark on a single row even if the hour turns meanwhile.
    const int currentHour = day == today ? QTime::currentTime().hour() : -1;
    for (int hour = Fmt::kFirstHour; hour <= Fmt::kLastHour; ++hour) {
        const int row = hour - Fmt::kFirstHour;
        rows->setRowMinimumHeight(row, 60);
        auto* label = new QLabel(hourLabel(hour), body);
        if (hour == currentHour) {
            // Today's current hour: its label in primary under a thicker primary edge.
            label->setObjectName(QStringLiteral("currentHour"));
            label->setStyleSheet(QStringLiteral("color:%1;font-weight:600;border-top:2px solid %1;").arg(primary.name()));
        }
        rows->addWidget(label, row, 0, Qt::AlignTop);
        // Side by side, wrapping to more lines: the day view never scrolls sideways.
        auto* blocks = new QGridLayout;
        constexpr int kPerLine = 4;
        int placed = 0;
        for (const auto& r : Fmt::recordsInHour(c.records(), hour, int(c.records().size()))) {
            blocks->addWidget(recordChip(c, r, actions, body), placed / kPerLine, placed % kPerLine);
            ++placed;
        }
        // Column 4 lies just past the last one used and stays empty. It takes the spare width, so
        // a few chips sit at the leading side without being pulled apart.
        blocks->setColumnStretch(kPerLine, 1);
        rows->addLayout(blocks, row, 1);
    }
    bool sessions = !pending.empty();
    // As in the week view, a record with no check-in time would appear under no hour and needs the
    // list at the bottom.
    for (const auto& r : c.records()) sessions = sessions || !r.checkInTime;
    if (sessions) {
        // The first row after the hours, which fill rows 0 to last - first.
        const int row = Fmt::kLastHour - Fmt::kFirstHour + 1;
        rows->addWidget(new QLabel(inProgramLanguage("Sessions", "الجلسات"), body), row, 0, 1, 2);
        int next = row + 1;
        // One entry to a row, pending sessions first; next carries on into the loop over the
        // records.
        for (const auto& p : pending) rows->addWidget(pendingChip(p, actions, body), next++, 1);
        for (const auto& r : c.records())
            if (!r.checkInTime) rows->addWidget(recordChip(c, r, actions, body), next++, 1);
    }
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return view;
}

}  // namespace orvo
