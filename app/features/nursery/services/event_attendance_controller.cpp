/*
 * Holds one event's attendance for one day in memory and writes the marks made on it. A load
 * copies the event and the day to a worker, which reads through a database of its own; the result
 * comes back to land(), which replaces day_ and has applyFilters() rebuild the shown list. Actions
 * write through the controller's own connection and then start a new load instead of patching
 * day_, so what is shown comes from the file. Commits to the events table reach
 * refreshEventState() through a timer, and that state decides whether marks are taken.
 */
#include "app/features/nursery/services/event_attendance_controller.h"

#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/local_day.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/utils/while_alive.h"
#include "base/workers/worker_pool.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace orvo {

namespace {

// Reads the first row and ignores the others; no row gives none. The two parts are joined by one
// space even when one is empty, so "Sara" and "" give "Sara " with the space kept.
std::optional<QString> fullName(const std::vector<sql::ResultRow>& rows)
{
    if (rows.empty()) return std::nullopt;
    const auto& row = rows.front();
    return row.value(QStringLiteral("first_name")).text() + QLatin1Char(' ') +
           row.value(QStringLiteral("last_name")).text();
}

// A student marked as deleted gives no row and so no name; shownName() then falls back to the
// subject's own display name.
std::optional<QString> studentNameById(AppDatabase& db, qint64 studentId)
{
    return readOrEmpty(QStringLiteral("Error getting student name by ID %1").arg(studentId), [&] {
        return fullName(db.connection().query(
            "SELECT first_name, last_name FROM students WHERE id = ? AND deleted_at IS NULL", {studentId}));
    });
}

// A parent with several children gets the one with the lowest id, so the card shows the same child
// on each load: of students 4 and 9, student 4.
std::optional<QString> studentNameForContact(AppDatabase& db, const QString& contactId)
{
    return readOrEmpty(QStringLiteral("Error getting student name for contact %1").arg(contactId), [&] {
        return fullName(db.connection().query("SELECT first_name, last_name FROM students "
                                              "WHERE parent_contact_id = ? AND deleted_at IS NULL ORDER BY id LIMIT 1",
                                              {contactId}));
    });
}

// A check-in, not a bonus session, as the single and the bulk action both write it.
void checkInOnDay(GenericAttendanceService& attendance, qint64 eventId, qint64 subjectId, const QDateTime& day)
{
    attendance.checkIn(eventId, subjectId, day);
}

// Accepts null, so a look-up that found no record can be passed straight in. A record without a
// check-in time, such as an absence, does not count.
bool checkedIn(const AttendanceRecord* record) { return record && record->checkInTime.has_value(); }

// The subscription the usage and limit tests apply to: active and not paused.
std::optional<qint64> limitedSubscription(const AttendanceSubject& subject)
{
    if (!subject.subscription || !subject.subscription->isCurrentlyActive() || subject.subscription->isPaused())
        return std::nullopt;
    return subject.subscription->id;
}

}  // namespace

// Reads no attendance: loading_ starts as true and day_ stays empty until load() is called and
// lands. An invalid `today` falls back to the current date, and an empty worker or reader function
// to the real one.
EventAttendanceController::EventAttendanceController(AppDatabase& db, AttendanceEvent event, Options options,
                                                     QObject* parent)
    : QObject(parent), db_(db), event_(std::move(event)), events_(std::move(options.events)),
      currentIndex_(options.currentIndex), selected_(options.today.isValid() ? options.today : QDate::currentDate()),
      english_(options.english),
      workerDatabase_(options.workerDatabase ? std::move(options.workerDatabase)
                                             : WorkerDatabase(&AppDatabase::openForWorker)),
      dayReader_(options.dayReader ? std::move(options.dayReader) : DayReader(&EventAttendanceController::readDay))
{
    // The focus goes to the event's own date or the start of its series, while selected_ stays on
    // today. The two can differ until selectDay() sets both.
    if (event_.eventType == EventType::oneTime && event_.eventDate)
        focused_ = event_.eventDate->date();
    else if (event_.recurrenceStartDate)
        focused_ = event_.recurrenceStartDate->date();
    else
        focused_ = selected_;
    // Taken from the event as passed in; the table itself is first asked by refreshEventState().
    eventState_ = event_.deletedAt ? EventState::archived : EventState::live;
    watchEvent();
}

EventAttendanceController::~EventAttendanceController() = default;

void EventAttendanceController::watchEvent()
{
    // The events table's commits (this file's other pages, or a sync run's
    // relayed ones) are read once per turn of the loop.
    auto* batch = new QTimer(this);
    // Starting a timer that is already pending restarts it, so three commits in one turn of the
    // loop give one refresh.
    batch->setSingleShot(true);
    batch->setInterval(0);
    connect(batch, &QTimer::timeout, this, &EventAttendanceController::refreshEventState);
    // The callback holds the timer weakly: a call that arrives after the timer is destroyed finds
    // null and does nothing.
    QPointer<QTimer> guard(batch);
    eventChanges_ = std::make_unique<sql::ChangeSubscription>(
        db_.connection().subscribe([guard](const QSet<QString>& tables) {
            // Starts the timer and no more, so the query runs later from the event loop and not
            // inside the change callback.
            if (guard && tables.contains(QStringLiteral("attendance_events"))) guard->start();
        }));
}

void EventAttendanceController::refreshEventState()
{
    // Deleted is the starting answer, and a missing row leaves it so. A row with a null deleted_at
    // makes it live, one with a value archived.
    EventState now = EventState::deleted;
    try {
        const auto rows =
            db_.connection().query("SELECT deleted_at FROM attendance_events WHERE id = ?", {eventId()});
        if (!rows.empty())
            now = rows.front().value(QStringLiteral("deleted_at")).isNull() ? EventState::live : EventState::archived;
    } catch (const std::exception& error) {
        // Unread, the state stays as it was; the next write reads it again.
        AppLogger::e(QStringLiteral("Error reading the state of the shown event"), error);
        return;
    }
    // An edit that leaves the state as it was ends here; reloadEvent() is the path that takes such
    // an edit over.
    if (now == eventState_) return;
    const EventState before = eventState_;
    eventState_ = now;
    if (now != EventState::deleted) {
        // When the event is not found, the copy already held is kept.
        if (auto fresh = AttendanceEventService(db_).getEventById(eventId())) event_ = std::move(*fresh);
        // The month sets are keyed by month alone, not by event, so they must go whenever event_
        // is replaced.
        months_.clear();
    }
    if (now == EventState::live) {
        emit notify(NoticeKind::info, pick("This event was restored: attendance can be taken again",
                                           "تمت استعادة هذه الفعالية: يمكن تسجيل الحضور مجدداً"));
        // load() emits changed() itself, so this branch does not.
        load();
        return;
    }
    // The warning marks the loss of the live state. A step from archived to deleted gives no
    // notice here; the page is told by changed() and can ask for the new text.
    if (before == EventState::live) emit notify(NoticeKind::warning, eventGoneText());
    emit changed();
}

QString EventAttendanceController::eventGoneText() const
{
    switch (eventState_) {
    case EventState::live:
        return {};
    case EventState::archived:
        return pick("This event has been archived. Restore it to take attendance; the records kept are shown.",
                    "تمت أرشفة هذه الفعالية. استعدها لتسجيل الحضور؛ السجلات المحفوظة معروضة.");
    case EventState::deleted:
        break;
    }
    return pick("This event has been deleted. Attendance can no longer be taken for it.",
                "تم حذف هذه الفعالية. لم يعد من الممكن تسجيل الحضور لها.");
}

// Run before a mark is written. A failed read leaves the known state standing, so an event known
// as live still takes marks then. An event found restored starts a load on the way and answers
// true.
bool EventAttendanceController::eventTakesMarks()
{
    // Read now, not only when told: a sync's commits reach the page a moment later.
    const EventState known = eventState_;
    refreshEventState();
    if (eventState_ == EventState::live) return true;
    // If the event was live until this call, refreshEventState() has just warned about it, and a
    // second notice would repeat the first. An event already known as archived gets its error here
    // on each attempt.
    if (known != EventState::live) emit notify(NoticeKind::error, eventGoneText());
    return false;
}

void EventAttendanceController::load()
{
    // A page being replaced by navigation reads nothing more.
    if (replaced_) return;
    loading_ = true;
    // The number travels with the load, and land() compares it with the newest one to tell whether
    // the result is still wanted.
    const int serial = ++serial_;
    ++inFlight_;
    emit changed();
    QPointer<EventAttendanceController> self(this);
    // The worker gets copies of the event, the day and both functions, not `this`, so the
    // controller can move to another day or be destroyed while the read runs.
    const AttendanceEvent event = event_;
    const QDate shown = selected_;
    WorkerDatabase open = workerDatabase_;
    DayReader read = dayReader_;
    whileAlive(this, QtConcurrent::run(orvo::workerPool(), [open, read, event, shown] {
        // The day and the error text travel as one result; an empty text means the read succeeded.
        auto result = std::make_shared<std::pair<EventAttendanceDay, QString>>();
        try {
            // Opened, used and closed within the worker's task, so no connection is shared between
            // threads. A failure to open takes the same error path as a failed read.
            const std::unique_ptr<AppDatabase> db = open();
            result->first = read(*db, event, shown);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading attendance data"), error);
            result->second = QString::fromUtf8(error.what());
        }
        return result;
    })).then([self, serial](std::shared_ptr<std::pair<EventAttendanceDay, QString>> result) {
        // The controller may be gone by now; the weak pointer is tested before anything of it is
        // touched.
        if (!self) return;
        self->land(serial, std::make_shared<EventAttendanceDay>(std::move(result->first)), result->second);
    });
}

void EventAttendanceController::land(int serial, std::shared_ptr<EventAttendanceDay> day, const QString& error)
{
    // Counted down before the number is compared, so dropped loads count as landed too. With loads
    // 4 and 5 started, inFlight_ is 2; load 4 lands, makes it 1 and is dropped; load 5 lands,
    // makes it 0 and is stored.
    --inFlight_;
    // A load started before a newer one is of a day (or event) no longer shown.
    if (serial != serial_) return;
    // Reached by the newest load alone: a dropped one must not end the loading state while its
    // successor still runs.
    loading_ = false;
    // After a failure day_ and the filtered list stay as the last successful load left them.
    if (!error.isEmpty()) {
        emit notify(NoticeKind::error, pick("Error loading data: ", "خطأ في تحميل البيانات: ") + error);
        emit changed();
        return;
    }
    // The old records go here, and with them the validity of pointers handed out by recordFor().
    // applyFilters() then emits changed() for the new day.
    day_ = std::move(*day);
    applyFilters();
}

// Runs on the worker by default, so it is static and works from its arguments alone; touching
// controller state here would race with the UI thread.
EventAttendanceDay EventAttendanceController::readDay(AppDatabase& db, const AttendanceEvent& event, QDate day)
{
    const QDateTime start = LocalDay::startOf(day);
    const qint64 eventId = event.id.value_or(0);
    // The automatic marking comes before the records and group figures are read, so what it marks
    // is part of the same load.
    GenericAttendanceService attendance(db);
    (void)attendance.autoMarkAbsentForExpiredSession(eventId, start);
    EventAttendanceDay data;
    data.day = day;
    data.isValidDate = AttendanceEventService(db).isValidEventDate(day, eventId);
    AttendanceSubjectService subjectService(db);
    std::vector<AttendanceSubject> all = subjectService.getSubjectsForEvent(eventId);
    data.startingDates = subjectService.getStartingDatesForEvent(eventId);
    for (AttendanceSubject& subject : all) {
        // A subject without a starting date gets an invalid value and is listed as started. Dates
        // are compared without the time: a start on 10 March at 17:00 makes the subject a future
        // one on 9 March and a listed one for the whole of 10 March.
        const QDateTime from = data.startingDates.value(subject.id);
        if (from.isValid() && day < from.date())
            data.futureSubjects.push_back(std::move(subject));
        else
            data.subjects.push_back(std::move(subject));
    }
    data.records = attendance.getAttendanceForEvent(eventId, start);
    data.groupStats = GroupAttendanceStatsService(db).getGroupStatsForEvent(eventId, start);

    // Points into data.records, which must not grow or be reordered while this map is in use. The
    // first record of a subject wins, as in recordFor().
    QHash<qint64, const AttendanceRecord*> recordBySubject;
    for (const AttendanceRecord& record : data.records)
        if (!recordBySubject.contains(record.subjectId)) recordBySubject.insert(record.subjectId, &record);
    SessionUsageService usage(db);
    for (const AttendanceSubject& subject : data.subjects) {
        SubjectCardInfo card;
        if (subject.studentId) {
            card.studentName = studentNameById(db, *subject.studentId);
        } else if (subject.individualContact && subject.individualContact->id) {
            // Asked when the subject has no student of its own; the child's name is kept in a
            // separate field, so shownName() does not use it.
            card.studentOfContact = studentNameForContact(db, *subject.individualContact->id);
        }
        if (const auto subscription = limitedSubscription(subject)) {
            card.usage = usage.getSessionUsage(*subscription);
            // Left false once the subject has checked in on this day, since the limit matters for
            // a check-in still to be made.
            if (!checkedIn(recordBySubject.value(subject.id))) card.limitReached = usage.canCheckIn(*subscription).limitReached;
        }
        data.cards.insert(subject.id, card);
    }
    return data;
}

// Moves the calendar's focus together with the selection; setFocusedDay() moves the focus alone
// and loads nothing.
void EventAttendanceController::selectDay(QDate day)
{
    selected_ = day;
    focused_ = day;
    load();
}

// The pointer leads into day_.records and holds until the next load lands, so use it at once and
// do not store it. Null means the day has no record for the subject.
const AttendanceRecord* EventAttendanceController::recordFor(qint64 subjectId) const
{
    for (const AttendanceRecord& record : day_.records)
        if (record.subjectId == subjectId) return &record;
    return nullptr;
}

std::optional<QDateTime> EventAttendanceController::startingDateOf(qint64 subjectId) const
{
    // A subject missing from the map yields an invalid date, which is turned into none.
    const QDateTime date = day_.startingDates.value(subjectId);
    if (!date.isValid()) return std::nullopt;
    return date;
}

void EventAttendanceController::setSearchQuery(const QString& query)
{
    search_ = query;
    applyFilters();
}

void EventAttendanceController::setStatusFilter(const QString& filter)
{
    statusFilter_ = filter;
    applyFilters();
}

// Rebuilds the shown list from day_ without reading the database, and emits changed() even when
// the list comes out the same. The bulk actions walk this list, so the filters also decide whom
// they reach.
void EventAttendanceController::applyFilters()
{
    filtered_.clear();
    const QString query = search_.toLower();
    for (const AttendanceSubject& subject : day_.subjects) {
        // Matches anywhere in the shown name, ignoring case: "ali" finds both "Ali" and "Khalid".
        if (!query.isEmpty() && !shownName(subject).toLower().contains(query)) continue;
        if (statusFilter_ != QLatin1String("all")) {
            const AttendanceRecord* record = recordFor(subject.id);
            // A missing record gets a status of its own, so subjects nobody has marked can be
            // filtered too.
            const QString status = record ? record->status : QStringLiteral("not_checked_in");
            if (status != statusFilter_) continue;
        }
        filtered_.push_back(subject);
    }
    emit changed();
}

AttendanceStats EventAttendanceController::stats() const
{
    AttendanceStats s;
    s.total = static_cast<int>(day_.subjects.size());
    // Only the listed subjects count: the day's record of a subject since
    // removed from the event, or not started yet, made more present than
    // listed (over 100 %) and a negative "not checked in".
    QSet<qint64> listed;
    for (const AttendanceSubject& subject : day_.subjects) listed.insert(subject.id);
    for (const AttendanceRecord& record : day_.records) {
        if (!listed.contains(record.subjectId)) continue;
        if (record.status == QLatin1String("present")) ++s.present;
        if (record.status == QLatin1String("absent")) ++s.absent;
    }
    // What is left over, so a listed subject's record with some other status is counted here: 10
    // listed, 6 present and 1 absent give 3.
    s.notCheckedIn = s.total - s.present - s.absent;
    s.capacityUsed = s.present;
    // An event without a capacity is measured against its listed subjects.
    s.capacityTotal = event_.capacity ? static_cast<int>(*event_.capacity) : s.total;
    // The test keeps an empty list or a zero capacity from dividing by zero. The percentage is
    // rounded and not capped: 6 of 8 gives 75, 9 of 8 gives 113.
    s.capacityStatus = s.capacityTotal < 1 ? 0 : static_cast<int>(std::lround(100.0 * s.present / s.capacityTotal));
    return s;
}

const QSet<QDate>& EventAttendanceController::occurrencesInMonthOf(QDate day)
{
    // One number per month without collisions: December 2024 is 2024 * 12 + 12 = 24300, January
    // 2025 is 24301.
    const qint64 key = day.year() * 12 + day.month();
    auto found = months_.find(key);
    // The caller gets a reference into months_. Finish with it or copy it before asking for
    // another month, since an insert or a clear can invalidate it.
    if (found != months_.end()) return *found;
    const QDate first(day.year(), day.month(), 1);
    // Works for each month length: 1 February 2024 plus a month is 1 March, less a day is 29
    // February.
    const QDate last = first.addMonths(1).addDays(-1);
    QSet<QDate> days;
    if (event_.eventType == EventType::oneTime) {
        if (event_.eventDate && event_.eventDate->date() >= first && event_.eventDate->date() <= last)
            days.insert(event_.eventDate->date());
    } else {
        for (const QDate& d : AttendanceEventService::occurrenceDates(event_, first, last)) days.insert(d);
    }
    return *months_.insert(key, days);
}

QString EventAttendanceController::errorText(const std::exception& error) const
{
    return pick("Error", "خطأ") + QStringLiteral(": ") + QString::fromUtf8(error.what());
}

// Asks the database at the moment of the call instead of using the card's limitReached, so in a
// bulk run the answer can take in check-ins written earlier in the same run.
std::optional<QString> EventAttendanceController::checkInBlocked(const AttendanceSubject& subject) const
{
    const auto subscription = limitedSubscription(subject);
    if (!subscription) return std::nullopt;
    if (SessionUsageService(db_).canCheckIn(*subscription).limitReached) return shownName(subject);
    return std::nullopt;
}

bool EventAttendanceController::dayIsScheduled()
{
    if (day_.isValidDate) return true;
    emit notify(NoticeKind::error, pick("This date is not a scheduled occurrence for this event",
                                        "هذا التاريخ ليس موعداً مجدولاً لهذه الفعالية"));
    return false;
}

bool EventAttendanceController::writeAndTell(const AttendanceSubject& subject, const QString& failure,
                                             const DayWrite& write, NoticeKind done, const char* englishDone,
                                             const char* arabicDone)
{
    try {
        GenericAttendanceService attendance(db_);
        write(attendance, eventId(), subject.id, LocalDay::startOf(selected_));
    } catch (const std::exception& error) {
        AppLogger::e(failure, error);
        emit notify(NoticeKind::error, errorText(error));
        return false;
    }
    // The new day lands later from the event loop, so shownName() below still finds the name in
    // the cards of the current day_.
    load();
    // The word order differs: English puts the name first, as in "Sara checked in", Arabic puts it
    // last.
    emit notify(done, english_ ? shownName(subject) + QLatin1String(englishDone)
                               : QString::fromUtf8(arabicDone) + shownName(subject));
    return true;
}

std::optional<EventAttendanceController::BulkOutcome> EventAttendanceController::writeEach(
    const char* status, const QString& nothingToDo, const QString& failure,
    const std::function<std::optional<QString>(const AttendanceSubject&)>& blocked,
    const DayWrite& write)
{
    // Copies, because the checks below emit signals, and a slot that changes a filter would
    // rebuild filtered_ during the walk.
    std::vector<AttendanceSubject> targets;
    for (const AttendanceSubject& subject : filtered_) {
        const AttendanceRecord* record = recordFor(subject.id);
        // Subjects without a record are taken along with those of another status: a bulk check-in
        // covers both the unmarked and the absent.
        if (!record || record->status != QLatin1String(status)) targets.push_back(subject);
    }
    // Tested first, so an empty selection gets the plain information notice even when the event is
    // archived.
    if (targets.empty()) {
        emit notify(NoticeKind::info, nothingToDo);
        return std::nullopt;
    }
    // The same tests a single check-in and the greyed card buttons apply.
    if (!eventTakesMarks() || !dayIsScheduled()) return std::nullopt;
    BulkOutcome outcome;
    GenericAttendanceService attendance(db_);
    const QDateTime date = LocalDay::startOf(selected_);
    for (const AttendanceSubject& subject : targets) {
        // Asked right before each write and not for all subjects up front, so the answer reflects
        // the writes already made.
        if (const auto reason = blocked(subject)) {
            outcome.skipped << *reason;
            continue;
        }
        // Caught per subject, so one refusal does not stop the rest: of 10 targets with 1 blocked
        // and 2 failing, 7 are written and counted.
        try {
            write(attendance, eventId(), subject.id, date);
            ++outcome.count;
        } catch (const std::exception& error) {
            AppLogger::e(failure + shownName(subject), error);
            outcome.failed << shownName(subject);
            if (outcome.firstFailure.isEmpty()) outcome.firstFailure = QString::fromUtf8(error.what());
        }
    }
    // One load for the whole walk instead of one per subject.
    load();
    return outcome;
}

// An outcome with both fields set means the limit stopped the check-in and the page has to ask. An
// empty one covers success, refusal and a failed write alike; notify() tells those apart.
CheckInOutcome EventAttendanceController::checkIn(const AttendanceSubject& subject)
{
    CheckInOutcome outcome;
    if (!eventTakesMarks() || !dayIsScheduled()) return outcome;
    if (const auto subscription = limitedSubscription(subject)) {
        const SessionCheckResult check = SessionUsageService(db_).canCheckIn(*subscription);
        if (check.limitReached && check.usage) {
            outcome.limitUsage = check.usage;
            outcome.subscriptionId = subscription;
            return outcome;
        }
    }
    writeAndTell(subject, QStringLiteral("Error checking in"), checkInOnDay, NoticeKind::success, " checked in",
                 "تم تسجيل حضور ");
    return outcome;
}

void EventAttendanceController::checkOut(const AttendanceSubject& subject)
{
    // The day is not tested here or in markAbsent(), unlike checkIn(), setTimes() and the bulk
    // actions.
    if (!eventTakesMarks()) return;
    writeAndTell(subject, QStringLiteral("Error checking out"), &GenericAttendanceService::checkOut, NoticeKind::info,
                 " checked out", "تم تسجيل خروج ");
}

void EventAttendanceController::markAbsent(const AttendanceSubject& subject)
{
    if (!eventTakesMarks()) return;
    writeAndTell(subject, QStringLiteral("Error marking absent"), &GenericAttendanceService::markAbsent,
                 NoticeKind::warning, " marked as absent", "تم تسجيل غياب ");
}

void EventAttendanceController::setTimes(const AttendanceSubject& subject, std::optional<QTime> checkIn,
                                         std::optional<QTime> checkOut)
{
    // With neither time given it returns before the event is read, so no notice appears.
    if ((!checkIn && !checkOut) || !eventTakesMarks() || !dayIsScheduled()) return;
    // An arrival moved past the stored departure goes in after the new departure.
    const AttendanceRecord* current = recordFor(subject.id);
    // With 09:00 to 12:00 stored and 13:00 to 15:00 typed, 12:00 is before 13:00, so the departure
    // moves to 15:00 first; otherwise the new arrival would briefly stand after the old departure.
    // Typing 10:00 to 11:00 keeps the usual order. The stored time is made local because the typed
    // ones are.
    const bool outFirst = checkIn && checkOut && current && current->checkOutTime &&
                          current->checkOutTime->toLocalTime().time() < *checkIn;
    writeAndTell(
        subject, QStringLiteral("Error setting attendance times"),
        [checkIn, checkOut, outFirst](GenericAttendanceService& attendance, qint64 eventId, qint64 subjectId,
                                      const QDateTime& day) {
            if (outFirst) attendance.checkOutAt(eventId, subjectId, day, *checkOut);
            if (checkIn) attendance.checkInAt(eventId, subjectId, day, *checkIn);
            if (checkOut && !outFirst) attendance.checkOutAt(eventId, subjectId, day, *checkOut);
        },
        NoticeKind::success, ": times saved", "تم حفظ أوقات ");
}

void EventAttendanceController::bulkCheckIn()
{
    const auto done = writeEach(
        "present", pick("No subjects to check in", "لا يوجد مشتركون لتسجيل حضورهم"), QStringLiteral("Error checking in "),
        [this](const AttendanceSubject& s) { return checkInBlocked(s); }, checkInOnDay);
    // writeEach() has already told the user why nothing was done.
    if (!done) return;
    QString text = english_ ? QStringLiteral("Checked in %1 subjects").arg(done->count)
                            : QStringLiteral("تم تسجيل حضور %1 مشترك").arg(done->count);
    if (!done->skipped.isEmpty()) {
        text += english_ ? QStringLiteral(". Session limit reached, not checked in: ")
                         : QStringLiteral(". تم بلوغ حد الجلسات، لم يتم تسجيل حضور: ");
        text += done->skipped.join(QStringLiteral(", "));
    }
    // A refused check-in (a full event) is named, not passed over as a success.
    if (!done->failed.isEmpty()) {
        text += english_ ? QStringLiteral(". Not checked in: ") : QStringLiteral(". لم يتم تسجيل حضور: ");
        // Names each failed subject but gives the reason of the first failure alone, which keeps
        // the notice short.
        text += done->failed.join(QStringLiteral(", ")) + QStringLiteral(" (") + done->firstFailure + QLatin1Char(')');
    }
    // Anyone left out, by the limit or by a failure, turns the notice from success into a warning.
    emit notify(done->skipped.isEmpty() && done->failed.isEmpty() ? NoticeKind::success : NoticeKind::warning, text);
}

void EventAttendanceController::bulkMarkAbsent()
{
    // The test passed here blocks nobody, since an absence is not held back by a session limit;
    // `skipped` therefore stays empty and is not reported.
    const auto done = writeEach(
        "absent", pick("No subjects to mark absent", "لا يوجد مشتركون لتسجيل غيابهم"),
        QStringLiteral("Error marking absent "), [](const AttendanceSubject&) { return std::optional<QString>(); },
        &GenericAttendanceService::markAbsent);
    if (!done) return;
    QString text = english_ ? QStringLiteral("Marked %1 subjects as absent").arg(done->count)
                            : QStringLiteral("تم تسجيل غياب %1 مشترك").arg(done->count);
    if (!done->failed.isEmpty())
        text += (english_ ? QStringLiteral(". Not marked: ") : QStringLiteral(". لم يتم تسجيل غياب: ")) +
                done->failed.join(QStringLiteral(", "));
    emit notify(NoticeKind::warning, text);
}

// Changes the enrolment and not a mark, so the event's state and the day are not tested first.
void EventAttendanceController::removeSubject(const AttendanceSubject& subject)
{
    try {
        AttendanceSubjectService(db_).unlinkSubjectFromEvent(eventId(), subject.id);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error removing subject from event"), error);
        emit notify(NoticeKind::error,
                    pick("Error removing subject: ", "خطأ في إزالة الموضوع: ") + QString::fromUtf8(error.what()));
        return;
    }
    load();
    emit notify(NoticeKind::success, english_ ? shownName(subject) + QStringLiteral(" removed from event")
                                              : QStringLiteral("تمت إزالة %1 من الفعالية").arg(shownName(subject)));
}

bool EventAttendanceController::startingDateBeforeEnrolment(const AttendanceSubject& subject, QDate day) const
{
    try {
        // If the subject was linked more than once, the newest link not marked as deleted decides.
        const auto created = db_.connection().queryValue(
            "SELECT created_at FROM event_subject_links WHERE event_id = ? AND subject_id = ? AND deleted_at IS NULL "
            "ORDER BY id DESC LIMIT 1",
            {eventId(), subject.id});
        if (!created || created->isNull()) return false;
        // Compares the start of the day with the enrolment moment in seconds. For an enrolment on
        // 10 March at 14:00, 10 March itself starts earlier and answers true; 11 March answers
        // false.
        return LocalDay::startOf(day).toSecsSinceEpoch() < created->integer();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading the enrolment of a subject"), error);
        // A failed read answers like a day after the enrolment: the page does not ask, and the
        // error is in the log.
        return false;
    }
}

void EventAttendanceController::updateStartingDate(const AttendanceSubject& subject, QDate day)
{
    try {
        // One write: the new starting date and the absences of the days before it it takes back.
        sql::Transaction transaction(db_.connection());
        // Absences are withdrawn only if the link was updated. An exception in either step skips
        // the commit.
        if (AttendanceSubjectService(db_).updateStartingDateForLink(eventId(), LocalDay::startOf(day), subject.id))
            (void)GenericAttendanceService(db_).withdrawAutoAbsencesBefore(eventId(), subject.id, day);
        transaction.commit();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating starting date"), error);
        emit notify(NoticeKind::error, errorText(error));
        return;
    }
    // Must follow the commit: the worker reads through another connection, which does not see
    // uncommitted changes.
    load();
    emit notify(NoticeKind::success, pick("Starting date updated successfully", "تم تحديث تاريخ البدء بنجاح"));
}

bool EventAttendanceController::archiveOrRestore()
{
    AttendanceEventService events(db_);
    // event_.deletedAt picks the direction, so both branches have to keep it in step with
    // eventState_.
    if (!event_.deletedAt) {
        try {
            events.deleteEvent(eventId());
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error archiving event"), error);
            emit notify(NoticeKind::error,
                        pick("Error archiving event: ", "خطأ في أرشفة الفعالية: ") + QString::fromUtf8(error.what()));
            return false;
        }
        // Set here at once, so that when this write's own commit reaches refreshEventState() it
        // finds no change and gives no "archived" warning.
        eventState_ = EventState::archived;
        // Stands in for the stored time until the event is read again; having a value is what
        // sends the next call to the restore branch.
        event_.deletedAt = QDateTime::currentDateTime();
        emit notify(NoticeKind::success, pick("Event archived successfully", "تم أرشفة الفعالية بنجاح"));
        emit changed();
        return true;
    }
    try {
        // A false answer is turned into an exception, so it is logged and shown the same way as a
        // database error.
        if (!events.restoreEvent(eventId())) throw std::runtime_error("the event is no longer in this file");
        if (auto fresh = events.getEventById(eventId())) event_ = std::move(*fresh);
        eventState_ = event_.deletedAt ? EventState::archived : EventState::live;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error restoring event"), error);
        emit notify(NoticeKind::error,
                    pick("Error restoring event: ", "خطأ في استعادة الفعالية: ") + QString::fromUtf8(error.what()));
        return false;
    }
    emit changed();
    emit notify(NoticeKind::success, pick("Event restored successfully", "تم استعادة الفعالية بنجاح"));
    // False even after success, because true tells the page to close and a restored event stays
    // open.
    return false;
}

void EventAttendanceController::reloadEvent()
{
    try {
        auto fresh = AttendanceEventService(db_).getEventById(eventId());
        // An event no longer found is left without a success notice; reporting its state is the
        // job of refreshEventState().
        if (!fresh) return;
        event_ = std::move(*fresh);
        months_.clear();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reloading event after edit"), error);
        return;
    }
    load();
    emit notify(NoticeKind::success, pick("Event updated successfully", "تم تحديث الفعالية بنجاح"));
}

// The index must lie within events_, as it is not checked here; both callers test canGoPrevious()
// or canGoNext() first.
std::optional<AttendanceEvent> EventAttendanceController::moveTo(int index)
{
    currentIndex_ = index;
    event_ = events_[static_cast<size_t>(index)];
    months_.clear();
    // Not reset anywhere, so each later load() of this controller returns at once; the next event
    // needs a new controller.
    replaced_ = true;
    return event_;
}

std::optional<AttendanceEvent> EventAttendanceController::navigatePrevious()
{
    if (!canGoPrevious()) return std::nullopt;
    return moveTo(currentIndex_ - 1);
}

std::optional<AttendanceEvent> EventAttendanceController::navigateNext()
{
    // With three events and index 2, canGoNext() tests 2 < 2 and answers false. The size is cast
    // to int first, so an empty list gives -1 and not a huge unsigned number.
    if (!canGoNext()) return std::nullopt;
    return moveTo(currentIndex_ + 1);
}

}  // namespace orvo
