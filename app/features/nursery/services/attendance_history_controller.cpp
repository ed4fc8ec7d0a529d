/*
 * Keeps a person's attendance for the shown period and derives from it the filtered records and
 * the sessions still lacking one. start() loads the subjects, events and starting dates together
 * with the first period; changing the view or date loads only a period, so pending sessions need
 * start() to have landed. Both kinds of load draw on one serial and one in-flight count, and a
 * current result goes through land() to selectEvent(), which rebuilds the lists in memory and
 * emits changed(). Marking writes through the controller's own database, then reloads the period.
 */
#include "app/features/nursery/services/attendance_history_controller.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/local_day.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/utils/while_alive.h"
#include "base/sqlite/connection.h"
#include "base/workers/worker_pool.h"

#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace orvo {

// One period's result before the event filter. selectEvent() narrows the records but leaves the
// counts alone, so stats() stays the same whichever event is selected.
struct AttendanceHistoryController::PeriodData {
    std::vector<AttendanceRecord> records;
    QMap<QString, int> stats;
};

namespace {

// What the first load brings besides the first period.
struct HistoryOpening {
    std::vector<qint64> subjectIds;
    std::vector<AttendanceEvent> events;
    // Keyed by (subject, event) in that order; startingDateFor() must build its keys the same way.
    QMap<QPair<qint64, qint64>, QDateTime> startingDates;
};

// Runs on the worker, so it takes the database and person as arguments and touches no controller
// state.
HistoryOpening readOpening(AppDatabase& db, const AttendanceHistoryPerson& person)
{
    HistoryOpening opening;
    GenericAttendanceService attendance(db);
    opening.subjectIds = person.contactMode() ? attendance.getSubjectIdsForContact(*person.contactId)
                                              : attendance.getSubjectIdsForStudent(person.studentId);
    const std::vector<qint64> eventIds = person.contactMode() ? attendance.getEventIdsForContact(*person.contactId)
                                                              : attendance.getEventIdsForStudent(person.studentId);
    // A read screen writes nothing: past absences are marked where attendance
    // is taken and by the events page's background job.
    AttendanceEventService eventService(db);
    // An id without a readable event is skipped. Archived events are kept, so eventById() still
    // finds them for old records; pendingSessionsOf() leaves them out itself.
    for (const qint64 id : eventIds)
        if (auto event = eventService.getEventById(id)) opening.events.push_back(std::move(*event));
    opening.startingDates = AttendanceSubjectService(db).getStartingDatesForSubjects(opening.subjectIds);
    return opening;
}

// The locale is fixed, so labels read the same whatever the system language is.
QString englishDate(QDate date, const char* pattern)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QString::fromLatin1(pattern));
}

}  // namespace

// An empty workerDatabase falls back to AppDatabase::openForWorker. Nothing is read here:
// loading() stays true until the load begun by start() lands.
AttendanceHistoryController::AttendanceHistoryController(AppDatabase& db, AttendanceHistoryPerson person, QDate today,
                                                         WorkerDatabase workerDatabase, QObject* parent)
    : QObject(parent), db_(db), person_(std::move(person)),
      workerDatabase_(workerDatabase ? std::move(workerDatabase) : WorkerDatabase(&AppDatabase::openForWorker)),
      selected_(today)
{
}

AttendanceHistoryController::~AttendanceHistoryController() = default;

template <typename Result, typename Fill, typename Landed>
void AttendanceHistoryController::loadOnWorker(const QString& failure, Fill fill, Landed landed)
{
    // The serial is taken on the UI thread before the work is queued, so the order of requests
    // decides which load is newest, not the order in which they finish.
    const int serial = ++serial_;
    ++inFlight_;
    QPointer<AttendanceHistoryController> self(this);
    // The worker gets copies of the opener, the fill step and the failure text, never `this`,
    // because the controller may be destroyed while the load runs.
    WorkerDatabase open = workerDatabase_;
    whileAlive(this, QtConcurrent::run(orvo::workerPool(), [open, fill, failure] {
        // Made outside the try, so after a failure the caller still receives a result, empty or
        // partly filled. The landing step then always runs for a living controller and the
        // in-flight count comes down.
        auto result = std::make_shared<Result>();
        try {
            // Opened and closed within the worker's task, so this connection never crosses
            // threads.
            const std::unique_ptr<AppDatabase> db = open();
            fill(*db, *result);
        } catch (const std::exception& error) {
            AppLogger::e(failure, error);
        }
        return result;
    })).then([self, serial, landed](std::shared_ptr<Result> result) {
        if (self) landed(*self, serial, std::move(result));
    });
}

void AttendanceHistoryController::start()
{
    loading_ = true;
    using Opening = std::pair<HistoryOpening, PeriodData>;
    // person_ and period() are copied here on the UI thread; a later change of view or date does
    // not alter what this load reads.
    loadOnWorker<Opening>(
        QStringLiteral("Error loading attendance data: "),
        [person = person_, shown = period()](AppDatabase& db, Opening& result) {
            result.first = readOpening(db, person);
            result.second = readPeriod(db, person, shown);
        },
        [](AttendanceHistoryController& self, int serial, std::shared_ptr<Opening> result) {
            // These are taken even when the serial is stale, because a period load does not bring
            // them. After a failed read they are simply empty, and loading still ends.
            self.subjectIds_ = std::move(result->first.subjectIds);
            self.events_ = std::move(result->first.events);
            self.startingDates_ = std::move(result->first.startingDates);
            self.loading_ = false;
            // If the user moved to another month while the opening load ran, serial_ is 2 and this
            // serial is 1, so its records are dropped. land() lowers the in-flight count itself;
            // the other branch has to do it by hand.
            if (serial == self.serial_) {
                self.land(serial, std::make_shared<PeriodData>(std::move(result->second)));
            } else {
                // A newer period load has landed or will: only the events are new here.
                --self.inFlight_;
                // Rebuilds the pending sessions now that the events are known, in case the newer
                // period landed first and found none.
                self.selectEvent(self.selectedEventId_);
            }
        });
}

AttendanceHistoryController::PeriodData AttendanceHistoryController::readPeriod(AppDatabase& db,
                                                                                const AttendanceHistoryPerson& person,
                                                                                AttendancePeriod period)
{
    const QDateTime from = LocalDay::startOf(period.start);
    const QDateTime to = LocalDay::startOf(period.end);
    GenericAttendanceService attendance(db);
    PeriodData data;
    if (person.contactMode()) {
        data.records = attendance.getAttendanceForContact(*person.contactId, from, to);
        data.stats = attendance.getAttendanceStatsForContact(*person.contactId, from, to);
    } else {
        data.records = attendance.getAttendanceForStudent(person.studentId, from, to);
        data.stats = attendance.getAttendanceStatsForStudent(person.studentId, from, to);
    }
    return data;
}

void AttendanceHistoryController::loadViewData()
{
    loadOnWorker<PeriodData>(
        QStringLiteral("Error loading attendance period"),
        [person = person_, shown = period()](AppDatabase& db, PeriodData& data) { data = readPeriod(db, person, shown); },
        [](AttendanceHistoryController& self, int serial, std::shared_ptr<PeriodData> data) {
            self.land(serial, std::move(data));
        });
}

void AttendanceHistoryController::land(int serial, std::shared_ptr<PeriodData> data)
{
    // Counted down before the stale check, since a dropped load has finished too; otherwise busy()
    // would stay true.
    --inFlight_;
    // A load started before a newer one is of a period no longer shown.
    if (serial != serial_) return;
    allRecords_ = std::move(data->records);
    stats_ = std::move(data->stats);
    // Applies the current filter to the new period and emits changed().
    selectEvent(selectedEventId_);
}

// Works only on what is in memory, with no new load. Records and events are narrowed by the same
// id, so a session is not taken for pending because its record was filtered out.
void AttendanceHistoryController::selectEvent(std::optional<qint64> eventId)
{
    selectedEventId_ = eventId;
    records_.clear();
    for (const AttendanceRecord& record : allRecords_)
        if (!eventId || record.eventId == *eventId) records_.push_back(record);
    std::vector<AttendanceEvent> shown;
    for (const AttendanceEvent& event : events_)
        if (!eventId || event.id == eventId) shown.push_back(event);
    pending_ = pendingSessionsOf(shown, records_, [this](qint64 id) { return startingDateFor(id); }, period());
    emit changed();
}

// The earliest start among the person's subjects counts: if one is linked from the 10th and
// another from the 2nd, the result is the 2nd. A missing link reads as an invalid date and is
// passed over; with no valid date the result is none, which sets no lower limit.
std::optional<QDate> AttendanceHistoryController::startingDateFor(qint64 eventId) const
{
    std::optional<QDate> earliest;
    for (const qint64 subject : subjectIds_) {
        const QDateTime start = startingDates_.value(qMakePair(subject, eventId));
        if (start.isValid() && (!earliest || start.date() < *earliest)) earliest = start.date();
    }
    return earliest;
}

std::vector<PendingSession> AttendanceHistoryController::pendingSessionsOf(
    const std::vector<AttendanceEvent>& events, const std::vector<AttendanceRecord>& records,
    const std::function<std::optional<QDate>(qint64)>& startingDate, AttendancePeriod period)
{
    // The key holds neither subject nor status, so one record of any kind, an absence included,
    // settles that event's day.
    QSet<QPair<qint64, qint64>> recorded;  // (event, julian day)
    for (const AttendanceRecord& record : records)
        recorded.insert(qMakePair(record.eventId, record.attendanceDate.date().toJulianDay()));
    std::vector<PendingSession> pending;
    for (const AttendanceEvent& event : events) {
        if (event.deletedAt || !event.id) continue;
        const std::optional<QDate> from = startingDate(*event.id);
        std::vector<QDate> days;
        if (event.eventType == EventType::oneTime) {
            // A one-time event gives its date unchecked; the period test below is what drops it
            // when it lies outside.
            if (event.eventDate && event.eventDate->isValid()) days.push_back(event.eventDate->date());
        } else {
            days = AttendanceEventService::occurrenceDates(event, period.start, period.end);
        }
        for (const QDate& day : days) {
            // Both ends of the period and the starting day itself are included. With a start on
            // the 10th, an occurrence on the 9th is skipped and one on the 10th is kept.
            if (day < period.start || day > period.end || (from && day < *from)) continue;
            if (!recorded.contains(qMakePair(*event.id, day.toJulianDay()))) pending.push_back({event, day});
        }
    }
    // Stable, so sessions on the same day keep the order of the events.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingSession& a, const PendingSession& b) { return a.date < b.date; });
    return pending;
}

// The pointer is into events_ and is valid only until the opening load replaces that list; do not
// keep it.
const AttendanceEvent* AttendanceHistoryController::eventById(qint64 id) const
{
    for (const AttendanceEvent& event : events_)
        if (event.id == id) return &event;
    return nullptr;
}

// Taken from the filtered list, so a selected event narrows the day as well.
std::vector<PendingSession> AttendanceHistoryController::dayPendingSessions() const
{
    std::vector<PendingSession> day;
    for (const PendingSession& session : pending_)
        if (session.date == selected_) day.push_back(session);
    return day;
}

namespace {

// The first of `candidates` that the event lists, so the record lands where
// the event's own page, its session count and its absences look; none when
// none of them is linked.
std::optional<qint64> linkedToEvent(AppDatabase& db, qint64 eventId, const std::vector<qint64>& candidates)
{
    if (candidates.empty()) return std::nullopt;
    std::string marks;
    // The event id is bound first to match the first mark. Two candidates make "?, ?", bound after
    // it in the same order.
    sql::Args args{eventId};
    for (const qint64 id : candidates) {
        marks += marks.empty() ? "?" : ", ?";
        args.push_back(id);
    }
    QSet<qint64> linked;
    for (const auto& row : db.connection().query("SELECT subject_id FROM event_subject_links WHERE event_id = ? AND "
                                                 "deleted_at IS NULL AND subject_id IN (" + marks + ")",
                                                 args))
        linked.insert(row.valueAt(0).integer());
    // Walks the candidates, not the rows, because the query sets no order: with candidates 4 and 9
    // both linked, 4 is chosen.
    for (const qint64 id : candidates)
        if (linked.contains(id)) return id;
    return std::nullopt;
}

}  // namespace

// The session's event must have an id, as those from pendingSessionsOf() do. Any status other than
// "present" is written as an absence. Exceptions become the returned text, and then no reload is
// started.
std::optional<QString> AttendanceHistoryController::markAttendance(const PendingSession& session,
                                                                   const QString& status)
{
    try {
        qint64 subject = 0;
        if (person_.contactMode()) {
            const auto own = GenericAttendanceService(db_).getSubjectIdsForContact(*person_.contactId);
            if (own.empty()) throw std::runtime_error("No attendance subject found for this contact");
            // A contact may attend one event in person and another by a subscription's subject.
            subject = linkedToEvent(db_, session.event.id.value_or(0), own).value_or(own.front());
        } else {
            // The student's own subject: the class's would mark the whole class.
            const auto parent = db_.connection().queryValue("SELECT parent_contact_id FROM students WHERE id = ?",
                                                            {person_.studentId});
            // No row means the student does not exist and is an error; a row with a null parent is
            // accepted and passed on as none.
            if (!parent) throw std::runtime_error("No attendance subject found for this student");
            const std::optional<QString> parentId = parent->isNull() ? std::nullopt : std::optional(parent->text());
            subject = AttendanceSubjectService(db_).createIndividualSubject(parentId, person_.studentId);
            // A subject not seen by the opening load is added once, so subjectIds() includes it.
            if (std::find(subjectIds_.begin(), subjectIds_.end(), subject) == subjectIds_.end())
                subjectIds_.push_back(subject);
        }
        GenericAttendanceService attendance(db_);
        const QDateTime day = LocalDay::startOf(session.date);
        if (status == QLatin1String("present"))
            (void)attendance.checkIn(*session.event.id, subject, day);
        else
            (void)attendance.markAbsent(*session.event.id, subject, day);
    } catch (const std::exception& error) {
        return QStringLiteral("Error marking attendance: ") + QString::fromUtf8(error.what());
    }
    // The lists change only when this load lands; until then the marked session is still among the
    // pending ones.
    loadViewData();
    return std::nullopt;
}

AttendancePeriod AttendanceHistoryController::periodOf(CalendarView view, QDate date)
{
    switch (view) {
    case CalendarView::day: return {date, date};
    case CalendarView::week: {
        // Weeks run Monday to Sunday, dayOfWeek() being 1 for Monday. Wednesday the 15th is day 3,
        // so it goes back 2 days to the 13th, and the week ends on the 19th.
        const QDate monday = date.addDays(1 - date.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    case CalendarView::month: return {QDate(date.year(), date.month(), 1), QDate(date.year(), date.month(), date.daysInMonth())};
    case CalendarView::year: return {QDate(date.year(), 1, 1), QDate(date.year(), 12, 31)};
    }
    return {date, date};
}

QDate AttendanceHistoryController::nextDate(CalendarView view, QDate date)
{
    switch (view) {
    case CalendarView::day: return date.addDays(1);
    case CalendarView::week: return date.addDays(7);
    // Goes through the first of the month: from 31 January this gives 1 February, where adding a
    // month to the 31st would be cut to the end of February and lose the day.
    case CalendarView::month: return QDate(date.year(), date.month(), 1).addMonths(1);
    // The day is set to 1 because 29 February does not exist in most years and would give an
    // invalid date.
    case CalendarView::year: return QDate(date.year() + 1, date.month(), 1);
    }
    return date;
}

QDate AttendanceHistoryController::previousDate(CalendarView view, QDate date)
{
    switch (view) {
    case CalendarView::day: return date.addDays(-1);
    case CalendarView::week: return date.addDays(-7);
    case CalendarView::month: return QDate(date.year(), date.month(), 1).addMonths(-1);
    case CalendarView::year: return QDate(date.year() - 1, date.month(), 1);
    }
    return date;
}

QString AttendanceHistoryController::navigationLabelOf(CalendarView view, QDate date)
{
    switch (view) {
    case CalendarView::day: return englishDate(date, "dddd, MMMM d, yyyy");
    case CalendarView::week: {
        const AttendancePeriod week = periodOf(view, date);
        // Only the end carries the year, so a week across New Year reads like "Dec 30 - Jan 5,
        // 2025".
        return englishDate(week.start, "MMM d") + QStringLiteral(" - ") + englishDate(week.end, "MMM d, yyyy");
    }
    case CalendarView::month: return englishDate(date, "MMMM yyyy");
    case CalendarView::year: return QString::number(date.year());
    }
    return {};
}

// Emits before loading so the label and period move at once; the records remain the former
// period's until the load lands.
void AttendanceHistoryController::setView(CalendarView view)
{
    view_ = view;
    emit changed();
    loadViewData();
}

void AttendanceHistoryController::setSelectedDate(QDate date)
{
    selected_ = date;
    emit changed();
    loadViewData();
}

void AttendanceHistoryController::openMonth(QDate firstOfMonth)
{
    // Set directly instead of through setView(), so that one load and one signal cover both
    // changes.
    view_ = CalendarView::month;
    setSelectedDate(QDate(firstOfMonth.year(), firstOfMonth.month(), 1));
}

void AttendanceHistoryController::openDay(QDate day)
{
    view_ = CalendarView::day;
    setSelectedDate(day);
}

void AttendanceHistoryController::navigateNext() { setSelectedDate(nextDate(view_, selected_)); }

void AttendanceHistoryController::navigatePrevious() { setSelectedDate(previousDate(view_, selected_)); }

}  // namespace orvo
