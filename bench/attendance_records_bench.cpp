// Attendance on a real file: the automatic absences of every past day of a
// year-old daily event with 40 subjects, against bare inserts of the same
// rows one day per transaction; the 200 resolved subjects of an event,
// against one joined query of the same rows; and a student's year of 10
// daily events (records and counts plus the pending sessions), against the
// bare query of the same records.
#include "app/data/app_database.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_history_controller.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include "bench/attendance_year_fixture.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace orvo;

// A fixed present, handed to the service as its clock, so the number of past days does not depend
// on the date of the run.
const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0));

struct AttendanceFile {
    // Builds one daily series starting 365 days before kNow and links the given number of subjects
    // to it, each made from a contact of its own. It runs before the timed loops, so none of this
    // is measured.
    explicit AttendanceFile(int subjects)
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("bench.db")));
        AttendanceEventValues v;
        v.name = QStringLiteral("Daily");
        v.eventType = EventType::recurring;
        RecurrencePattern pattern;
        pattern.frequency = RecurrenceFrequency::daily;
        v.recurrencePattern = pattern;
        v.recurrenceStartDate = kNow.date().addDays(-365).startOfDay();
        eventId = AttendanceEventService(*db).createEvent(v);
        AttendanceSubjectService service(*db);
        for (int i = 0; i < subjects; ++i) {
            const QString id = QStringLiteral("c%1").arg(i);
            db->connection().execute("INSERT INTO contacts (id, name) VALUES (?, ?)", {id, id});
            // The link's starting date lies long before the first day of the series, so no day of
            // the series falls ahead of it.
            service.linkSubjectToEvent(eventId, service.createIndividualSubject(id), QDate(2000, 1, 1).startOfDay());
        }
    }
    // Members are destroyed in reverse order, so declaring dir before db closes the database
    // before its directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    qint64 eventId = 0;
};

void BM_AbsencesForAYear(benchmark::State& state)
{
    AttendanceFile file(40);
    GenericAttendanceService service(*file.db, [] { return kNow; });
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied outside the timing, so each iteration has the whole year of absences to write
        // again.
        file.db->connection().execute("DELETE FROM attendance_records");
        state.ResumeTiming();
        written = service.autoMarkAbsentForAllPastDates(file.eventId);
    }
    state.counters["rows"] = written;
}
BENCHMARK(BM_AbsencesForAYear)->Unit(benchmark::kMillisecond);

void BM_BareAbsenceInserts(benchmark::State& state)
{
    AttendanceFile file(40);
    std::vector<qint64> subjects;
    for (const auto& row : file.db->connection().query("SELECT id FROM attendance_subjects"))
        subjects.push_back(row.valueAt(0).integer());
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        file.db->connection().execute("DELETE FROM attendance_records");
        state.ResumeTiming();
        // Reset per iteration, so the counter reports the rows of one pass and not a running
        // total.
        written = 0;
        // Goes from 1 June 2025 (d = 365) to 31 May 2026 (d = 1) and leaves out kNow's own day, as
        // only past days get absences. With 40 subjects that is 365 * 40 = 14,600 rows in 365
        // commits.
        for (int d = 365; d >= 1; --d) {
            sql::Transaction transaction(file.db->connection());
            // Local midnight in seconds, worked out once per day and stored as both the attendance
            // date and the update time.
            const qint64 day = kNow.date().addDays(-d).startOfDay().toSecsSinceEpoch();
            for (const qint64 subject : subjects) {
                file.db->connection().execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, "
                                              "status, notes, updated_at, is_pushed) VALUES (?, ?, ?, 'absent', 'n', ?, 0)",
                                              {file.eventId, subject, day, day});
                ++written;
            }
            transaction.commit();
        }
    }
    state.counters["rows"] = written;
}
BENCHMARK(BM_BareAbsenceInserts)->Unit(benchmark::kMillisecond);

void BM_SubjectsForEvent(benchmark::State& state)
{
    AttendanceFile file(200);
    AttendanceSubjectService service(*file.db);
    std::size_t count = 0;
    for (auto _ : state) {
        const auto subjects = service.getSubjectsForEvent(file.eventId);
        count = subjects.size();
        // Keeps the compiler from dropping the result as unused.
        benchmark::DoNotOptimize(subjects.data());
    }
    state.counters["subjects"] = double(count);
}
BENCHMARK(BM_SubjectsForEvent)->Unit(benchmark::kMillisecond);

void BM_BareJoinedSubjects(benchmark::State& state)
{
    AttendanceFile file(200);
    std::size_t count = 0;
    for (auto _ : state) {
        // The left join keeps subjects that have no contact, and IN returns a subject once even if
        // several links tie it to the event.
        const auto rows = file.db->connection().query(
            "SELECT s.*, c.id, c.name, c.phone_number, c.address, c.email FROM attendance_subjects s LEFT JOIN contacts c "
            "ON c.id = s.individual_contact_id WHERE s.deleted_at IS NULL AND s.id IN (SELECT subject_id FROM "
            "event_subject_links WHERE event_id = ? AND deleted_at IS NULL) ORDER BY s.id",
            {file.eventId});
        std::vector<std::pair<qint64, QString>> out;
        // Column 13 is counted across all of s.* and then the contact's columns, so a column added
        // to attendance_subjects shifts what is read here. A null, as for a subject without a
        // contact, becomes an empty string.
        for (const auto& row : rows) out.emplace_back(row.valueAt(0).integer(), row.valueAt(13).isNull() ? QString() : row.valueAt(13).text());
        count = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["subjects"] = double(count);
}
BENCHMARK(BM_BareJoinedSubjects)->Unit(benchmark::kMillisecond);

// A student's year: 10 daily events, a record of every day of each.
struct StudentYear {
    // Initialisation follows the order of the members, not of this list: db needs the path from
    // dir, and events is filled through db, so the three declarations must keep their order.
    StudentYear() : db(AppDatabase::open(dir.filePath(QStringLiteral("year.db")))), events(bench::fillStudentYear(*db)) {}
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    std::vector<AttendanceEvent> events;
};

void BM_HistoryYearLoad(benchmark::State& state)
{
    StudentYear year;
    const AttendancePeriod period{QDate(2025, 1, 1), QDate(2025, 12, 31)};
    std::size_t pending = 0;
    for (auto _ : state) {
        // Made anew in each iteration, so nothing the service object itself holds carries over to
        // the next one.
        GenericAttendanceService service(*year.db);
        const auto records = service.getAttendanceForStudent(1, period.start.startOfDay(), period.end.startOfDay());
        const auto stats = service.getAttendanceStatsForStudent(1, period.start.startOfDay(), period.end.startOfDay());
        // Works on the records already loaded above. The callback gives each event the first day
        // of the period as the student's starting date, so that date cuts nothing off the year.
        const auto sessions = AttendanceHistoryController::pendingSessionsOf(
            year.events, records, [](qint64) { return std::optional<QDate>(QDate(2025, 1, 1)); }, period);
        pending = sessions.size();
        benchmark::DoNotOptimize(stats.size());
    }
    state.counters["pending"] = double(pending);
}
BENCHMARK(BM_HistoryYearLoad)->Unit(benchmark::kMillisecond);

void BM_BareYearRecords(benchmark::State& state)
{
    StudentYear year;
    std::size_t count = 0;
    for (auto _ : state) {
        // Both bounds are local midnights and both are inclusive, so a record stored at midnight
        // on 31 December is still counted, while one later that day would not be.
        const auto rows = year.db->connection().query(
            "SELECT id, event_id, subject_id, attendance_date, check_in_time, check_out_time, status, notes, "
            "is_bonus_session FROM attendance_records WHERE deleted_at IS NULL AND subject_id IN (SELECT id FROM "
            "attendance_subjects WHERE student_id = 1 AND deleted_at IS NULL) AND attendance_date >= ? AND "
            "attendance_date <= ? ORDER BY attendance_date DESC",
            {QDate(2025, 1, 1).startOfDay().toSecsSinceEpoch(), QDate(2025, 12, 31).startOfDay().toSecsSinceEpoch()});
        std::vector<AttendanceRecord> records;
        // Turning rows into records is timed too, including the conversion from seconds to a local
        // date and time, so the baseline covers more than the query alone.
        for (const auto& row : rows) {
            AttendanceRecord r;
            r.id = row.valueAt(0).integer();
            r.eventId = row.valueAt(1).integer();
            r.attendanceDate = QDateTime::fromSecsSinceEpoch(row.valueAt(3).integer());
            r.status = row.valueAt(6).text();
            records.push_back(std::move(r));
        }
        count = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["records"] = double(count);
}
BENCHMARK(BM_BareYearRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
