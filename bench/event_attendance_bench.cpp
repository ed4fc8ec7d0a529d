// One day of an event with 200 subjects on a real file: the page's load of
// the day (automatic absences, occurrence test, subjects, starting dates,
// records, group figures and the card look-ups) against the bare queries of
// the same day; a check-in with the reload after it; and the part that runs
// on the UI thread (the check-in write and the landing of the loaded day).
#include "app/data/app_database.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/event_attendance_controller.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "base/sqlite/connection.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace orvo;

struct EventDayFile {
    EventDayFile()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("bench.db")));
        AttendanceEventValues v;
        v.name = QStringLiteral("Daily");
        v.eventType = EventType::recurring;
        RecurrencePattern pattern;
        pattern.frequency = RecurrenceFrequency::daily;
        v.recurrencePattern = pattern;
        v.recurrenceStartDate = QDate::currentDate().startOfDay();
        eventId = AttendanceEventService(*db).createEvent(v);
        event = *AttendanceEventService(*db).getEventById(eventId);
        AttendanceSubjectService service(*db);
        for (int i = 0; i < 200; ++i) {
            const QString id = QStringLiteral("c%1").arg(i);
            db->connection().execute("INSERT INTO contacts (id, name) VALUES (?, ?)", {id, id});
            subjects.push_back(service.createIndividualSubject(id));
            service.linkSubjectToEvent(eventId, subjects.back(), QDate(2020, 1, 1).startOfDay());
        }
        // Half of them already checked in.
        GenericAttendanceService attendance(*db);
        for (int i = 0; i < 100; ++i) attendance.checkIn(eventId, subjects[i], day.startOfDay());
    }
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    qint64 eventId = 0;
    AttendanceEvent event;
    std::vector<qint64> subjects;
    QDate day = QDate::currentDate().addDays(1);
};

void BM_LoadDay(benchmark::State& state)
{
    EventDayFile file;
    for (auto _ : state) {
        EventAttendanceDay d = EventAttendanceController::readDay(*file.db, file.event, file.day);
        benchmark::DoNotOptimize(d.subjects.size());
    }
}
BENCHMARK(BM_LoadDay)->Unit(benchmark::kMillisecond);

void BM_BareQueriesOfTheDay(benchmark::State& state)
{
    EventDayFile file;
    for (auto _ : state) {
        AttendanceSubjectService subjects(*file.db);
        GenericAttendanceService attendance(*file.db);
        auto s = subjects.getSubjectsForEvent(file.eventId);
        auto r = attendance.getAttendanceForEvent(file.eventId, file.day.startOfDay());
        benchmark::DoNotOptimize(s.size() + r.size());
    }
}
BENCHMARK(BM_BareQueriesOfTheDay)->Unit(benchmark::kMillisecond);

void BM_CheckInWithReload(benchmark::State& state)
{
    EventDayFile file;
    GenericAttendanceService attendance(*file.db);
    int next = 100;
    for (auto _ : state) {
        state.PauseTiming();
        if (next == 200) {
            file.db->connection().execute("DELETE FROM attendance_records WHERE subject_id > ?", {file.subjects[99]});
            next = 100;
        }
        state.ResumeTiming();
        attendance.checkIn(file.eventId, file.subjects[next++], file.day.startOfDay());
        EventAttendanceDay d = EventAttendanceController::readDay(*file.db, file.event, file.day);
        benchmark::DoNotOptimize(d.records.size());
    }
}
BENCHMARK(BM_CheckInWithReload)->Unit(benchmark::kMillisecond);

// What the UI thread does for one check-in: the write alone (the reload
// runs on a worker and lands as one assignment and filter pass).
void BM_CheckInWriteOnUiThread(benchmark::State& state)
{
    EventDayFile file;
    GenericAttendanceService attendance(*file.db);
    int next = 100;
    for (auto _ : state) {
        state.PauseTiming();
        if (next == 200) {
            file.db->connection().execute("DELETE FROM attendance_records WHERE subject_id > ?", {file.subjects[99]});
            next = 100;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(attendance.checkIn(file.eventId, file.subjects[next++], file.day.startOfDay()).id);
    }
}
BENCHMARK(BM_CheckInWriteOnUiThread)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
