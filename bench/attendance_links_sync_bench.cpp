// First pull of 5,000 attendance events, 20,000 subjects and 50,000 event
// links on the test cluster through the attendance events run's pull (each
// subject's student or class and each link's event and subject resolved to
// local ids, starting days read as local days) against the engine's bare pull
// of the same rows into the same tables (ids copied as they are, nothing
// resolved). Both devices hold the 2,000 students and 20 classes beforehand.
#include "app/data/app_database.h"
#include "app/data/tables/attendance_tables.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/attendance_event_sync_services.h"
#include "base/sqlite/connection.h"
#include "bench/sync_bench_support.h"
#include "tests/services/sync/sync_test_env.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

// The counts hang together with the plain 2000 in the link statement of fillRemote. kLinks /
// kEvents gives 10 blocks of 2,000 subjects, exactly kSubjects: the last link, g = 49,999, joins
// event 5,000 to subject 1 + 9 * 2000 + 1999 = 20,000. A smaller kSubjects would leave links to
// subjects that were never inserted.
constexpr int kEvents = 5000;
constexpr int kSubjects = 20000;
constexpr int kLinks = 50000;
constexpr int kStudents = 2000;
// Subjects choose their class or student by remainder: subject 7 gets student 8, subject 10 class
// 11, subject 20 class 1. The added 1 keeps the result within the ids inserted before them.
constexpr int kClasses = 20;

std::string n(int value)
{
    return std::to_string(value);
}

// Called ahead of the timed loop in both benchmarks. The static flag lets the second reuse the
// rows of the first, so both pull the same data.
void fillRemote()
{
    static bool filled = false;
    if (filled) return;
    filled = true;
    auto c = bench::account().connect();
    // The inserts below write their ids out from 1 up, so rows left by an earlier run could clash
    // with them. CASCADE also empties the tables that refer to these.
    test::execute(*c, "TRUNCATE public.attendance_events, public.attendance_subjects, public.event_subject_links, "
                      "public.students, public.student_groups CASCADE");
    test::execute(*c, "INSERT INTO public.student_groups (id, name) SELECT g, 'Class ' || g FROM generate_series(1, " +
                          n(kClasses) + ") g");
    test::execute(*c, "INSERT INTO public.students (id, first_name, last_name, date_of_birth, parent_name, parent_phone, "
                      "emergency_contact_name, emergency_contact_phone) SELECT g, 'Student', 'No ' || g, "
                      "now() - interval '5 years', 'Parent', '555', 'Aunt', '556' FROM generate_series(1, " +
                          n(kStudents) + ") g");
    test::execute(*c, "INSERT INTO public.attendance_events (id, name, event_type, start_time, end_time, event_date, "
                      "recurrence_pattern) SELECT g, 'Event ' || g, 'recurring', now(), now() + interval '1 hour', "
                      "date_trunc('day', now()), '{\"days\":[1,3,5]}' FROM generate_series(1, " + n(kEvents) + ") g");
    // Every tenth subject a class, the rest students.
    test::execute(*c, "INSERT INTO public.attendance_subjects (id, subject_type, student_id, student_group_id) "
                      "SELECT g, CASE WHEN g % 10 = 0 THEN 'student_group' ELSE 'student' END, "
                      "CASE WHEN g % 10 <> 0 THEN 1 + g % " + n(kStudents) + " END, "
                      "CASE WHEN g % 10 = 0 THEN 1 + g % " + n(kClasses) + " END FROM generate_series(1, " +
                          n(kSubjects) + ") g");
    // Pairs kept distinct: link g joins event g mod 5,000 with a subject of its own block of 2,000.
    test::execute(*c, "INSERT INTO public.event_subject_links (id, event_id, subject_id, starting_date) "
                      "SELECT g + 1, 1 + g % " + n(kEvents) + ", 1 + (g / " + n(kEvents) + ") * 2000 + g % 2000, "
                      "DATE '2025-03-05' + (g % 30) FROM generate_series(0, " + n(kLinks - 1) + ") g");
}

// A new business file with the students and classes, made before the timing starts.
test::Device newDevice(benchmark::State& state, const char* name)
{
    // The library allows pausing only while the state's loop is running, so newDevice has to be
    // called from inside that loop.
    state.PauseTiming();
    const test::Device device(bench::freshPath(QString::fromLatin1(name)));
    device.run([](AppDatabase& db) {
        auto& c = db.connection();
        // The recursive n starts at 1 and adds one while g is below the bound count, so 20 gives
        // ids 1 to 20. Local and remote id are the same number as in the cluster, so an id the
        // bare pull copies unchanged still names the right class. The students below follow the
        // same rule.
        c.execute("INSERT INTO student_groups (id, remote_id, name, is_pushed) WITH RECURSIVE n(g) AS (SELECT 1 UNION "
                  "ALL SELECT g + 1 FROM n WHERE g < ?) SELECT g, g, 'Class ' || g, 1 FROM n",
                  {sql::SqlValue(qint64(kClasses))});
        c.execute("INSERT INTO students (id, remote_id, first_name, last_name, date_of_birth, parent_name, parent_phone, "
                  "emergency_contact_name, emergency_contact_phone, is_pushed) WITH RECURSIVE n(g) AS (SELECT 1 UNION "
                  "ALL SELECT g + 1 FROM n WHERE g < ?) SELECT g, g, 'Student', 'No ' || g, 1420070400, 'Parent', "
                  "'555', 'Aunt', '556', 1 FROM n",
                  {sql::SqlValue(qint64(kStudents))});
    });
    // Timing resumes here, so the caller's device.run and the counts in checkPulled are part of
    // the measured time, in both benchmarks alike.
    state.ResumeTiming();
    return device;
}

// The run's pulls of the three tables, in the run's order.
void attendancePull(AppDatabase& db)
{
    // Links come last because each one's event and subject are resolved to local ids, which exist
    // only once the first two pulls have stored their rows.
    AttendanceEventSyncService(db).pull();
    AttendanceSubjectSyncService(db).pull();
    EventSubjectLinkSyncService(db).pull();
}

// Maps each listed column to the local column of the same name, so a name must exist on both
// sides. The config keeps a pointer to info, not a copy, so info has to outlive the service using
// it.
SyncTableConfig bareConfig(const char* table, const sql::TableInfo& info, std::initializer_list<const char*> columns)
{
    SyncTableConfig c;
    c.remoteTable = QStringLiteral("public.") + QString::fromLatin1(table);
    c.localTable = &info;
    c.localTableName = QString::fromLatin1(table);
    for (const char* name : columns) c.columns << SyncColumn{QString::fromLatin1(name), QString::fromLatin1(name)};
    return c;
}

// Compares for equality, so surplus rows fail the benchmark as lost ones do. SkipWithError does
// not return by itself; it marks the run as failed and ends the loop before the next iteration.
void checkPulled(benchmark::State& state, AppDatabase& db)
{
    const auto count = [&](const char* table) {
        return db.connection().queryValue(std::string("SELECT count(*) FROM ") + table)->integer();
    };
    if (count("attendance_events") != kEvents || count("attendance_subjects") != kSubjects ||
        count("event_subject_links") != kLinks)
        state.SkipWithError("not every row was stored");
}

void BM_AttendanceRunFirstPull(benchmark::State& state)
{
    fillRemote();
    for (auto _ : state) {
        // A new file for each iteration keeps this a first pull; on a reused one the rows would
        // already be there.
        const test::Device device = newDevice(state, "attendance.db");
        device.run([&](AppDatabase& db) {
            attendancePull(db);
            checkPulled(state, db);
        });
    }
    state.counters["rows"] = kEvents + kSubjects + kLinks;
}

void BM_EngineBareAttendancePull(benchmark::State& state)
{
    fillRemote();
    for (auto _ : state) {
        const test::Device device = newDevice(state, "bare.db");
        device.run([&](AppDatabase& db) {
            // The lambda's parameter is also called db, but a name before :: is looked up only
            // among namespaces and types, so db::AttendanceEventsTable still finds the namespace.
            BaseSyncService(db, QStringLiteral("attendance_events"),
                            bareConfig("attendance_events", db::AttendanceEventsTable::info(),
                                       {"id", "name", "description", "event_type", "location_type", "location_name",
                                        "location_address", "location_url", "start_time", "end_time", "is_open_time",
                                        "capacity", "requires_checkout", "recurrence_pattern", "created_by",
                                        "event_date", "recurrence_start_date", "recurrence_end_date", "color",
                                        "created_at", "updated_at", "deleted_at"}))
                .pull();
            BaseSyncService(db, QStringLiteral("attendance_subjects"),
                            bareConfig("attendance_subjects", db::AttendanceSubjectsTable::info(),
                                       {"id", "subject_type", "individual_contact_id", "student_id", "group_id",
                                        "student_group_id", "subscription_id", "created_at", "updated_at",
                                        "deleted_at"}))
                .pull();
            BaseSyncService(db, QStringLiteral("event_subject_links"),
                            bareConfig("event_subject_links", db::EventSubjectLinksTable::info(),
                                       {"id", "event_id", "subject_id", "starting_date", "created_at", "updated_at",
                                        "deleted_at"}))
                .pull();
            checkPulled(state, db);
        });
    }
    state.counters["rows"] = kEvents + kSubjects + kLinks;
}

}  // namespace

// The fixed count stops the library from choosing its own number of iterations, each of which
// needs a new device and a pull of 75,000 rows.
BENCHMARK(BM_AttendanceRunFirstPull)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineBareAttendancePull)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Lets go of the account after the last benchmark but while the QCoreApplication still exists.
    bench::accountSlot().reset();
    return 0;
}
