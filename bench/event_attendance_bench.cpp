// One day of an event with 200 subjects on a real file: the page's load of
// the day (automatic absences, occurrence test, subjects, starting dates,
// records, group figures and the card look-ups) against the bare queries of
// the same day; a check-in with the reload after it; and the part that runs
// on the UI thread (the check-in write, and the page's landing of a loaded
// day measured as the longest gap between ticks of a 1 ms timer while the
// page reloads its day offscreen and paints it; aim: no stall over 50 ms).
#include "app/data/app_database.h"
#include "app/features/nursery/pages/event_attendance_page.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/event_attendance_controller.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "base/sqlite/connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

using namespace orvo;

struct EventDayFile {
    EventDayFile()
    {
        db = AppDatabase::open(path());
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
    [[nodiscard]] QString path() const { return dir.filePath(QStringLiteral("bench.db")); }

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

void waitForDay(EventAttendancePage& page)
{
    while (page.controller().inFlight() > 0 || page.controller().loading() || page.cardsPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The page shown offscreen; each iteration reloads the day (read on a worker)
// and times the longest UI-thread gap until it has landed and painted. The
// iteration's time is that gap, so the median is the typical landing stall.
void BM_DayLandingOnUiThread(benchmark::State& state)
{
    EventDayFile file;
    EventAttendancePage::Options o;
    o.events = {file.event};
    o.currentIndex = 0;
    o.today = file.day;
    o.workerDatabase = [p = file.path()] { return AppDatabase::open(p); };
    EventAttendancePage page(*file.db, file.event, std::move(o));
    page.resize(1100, 760);
    page.show();
    waitForDay(page);
    QCoreApplication::processEvents();
    qint64 longest = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        sinceTick.start();
        ticker.start();
        page.controller().load();
        waitForDay(page);
        page.repaint();
        QCoreApplication::processEvents();
        gap = std::max(gap, sinceTick.nsecsElapsed());
        state.SetIterationTime(double(gap) / 1e9);
        longest = std::max(longest, gap);
    }
    state.counters["longest_ui_gap_ms"] = double(longest) / 1e6;
}
BENCHMARK(BM_DayLandingOnUiThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
