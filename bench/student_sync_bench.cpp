// First pull of 10,000 students with 20 KB photos on the test cluster
// through the student run's pull (photos decoded from Base64, each class
// resolved to its local id) against the engine's bare pull of the same rows
// into the same table (the Base64 text stored as it comes, class ids copied
// as they are). Both devices hold the 20 classes beforehand.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/school_tables.h"
#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/school_sync_services.h"
#include "bench/sync_bench_support.h"
#include "tests/services/sync/sync_test_env.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

// Measures a device's first pull of students from the remote database, once through
// StudentSyncService and once through BaseSyncService with a plain column mapping. fillRemote
// loads the remote rows once per process, and every iteration then starts from a new device that
// holds just the classes. checkPulled counts the stored photos after each pull, so a short pull is
// not reported as a fast one.
constexpr int kStudents = 10000;
constexpr int kClasses = 20;

// Each photo joins 938 md5 digests of 16 bytes, 15,008 bytes in all, and the student number is
// hashed in, so photos differ. Classes go round by remainder: student 19 gets class 20, student 20
// gets class 1.
void fillRemote()
{
    static bool filled = false;
    if (filled) return;
    filled = true;
    auto c = bench::account().connect();
    // CASCADE also empties tables that refer to these by foreign key, so this must run only
    // against a database whose rows may be lost.
    test::execute(*c, "TRUNCATE public.student_notes, public.students, public.student_groups CASCADE");
    // Explicit ids from 1 to 20, because the students below and the devices both refer to classes
    // by these numbers.
    test::execute(*c, "INSERT INTO public.student_groups (id, name) SELECT g, 'Class ' || g FROM generate_series(1, " +
                          std::to_string(kClasses) + ") g");
    // 15,000 random bytes a photo: 20,000 characters of Base64.
    test::execute(*c, "INSERT INTO public.students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
                      "emergency_contact_name, emergency_contact_phone, class_group_id, photo_b64, notes) "
                      "SELECT 'Student', 'No ' || g, now() - interval '5 years', 'Parent ' || g, '555' || g, 'Aunt', "
                      "'556', 1 + g % " + std::to_string(kClasses) + ", "
                      "encode((SELECT string_agg(decode(md5(g::text || i::text), 'hex'), ''::bytea) "
                      "FROM generate_series(1, 938) i), 'base64'), 'Allergic to nothing' "
                      "FROM generate_series(1, " + std::to_string(kStudents) + ") g");
}

// Setup runs with the clock paused, and the clock resumes just before returning, so the caller's
// pull is timed but creating the file is not.
test::Device newDevice(benchmark::State& state, const char* name)
{
    state.PauseTiming();
    const test::Device device(bench::freshPath(QString::fromLatin1(name)));
    device.run([](AppDatabase& db) {
        // The recursive query counts from 1 to kClasses and uses g as both local and remote id.
        // That equality lets the bare pull copy class ids unchanged and still point at the right
        // class.
        db.connection().execute("INSERT INTO student_groups (id, remote_id, name, is_pushed) "
                                "WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n WHERE g < ?) "
                                "SELECT g, g, 'Class ' || g, 1 FROM n",
                                {sql::SqlValue(qint64(kClasses))});
    });
    state.ResumeTiming();
    return device;
}

// Makes the constructors and pull public here, so the benchmark can run the pull step by itself.
class StudentPull : public StudentSyncService {
public:
    using StudentSyncService::StudentSyncService;
    using StudentSyncService::pull;
};

SyncTableConfig bareStudentConfig()
{
    SyncTableConfig c;
    c.remoteTable = QStringLiteral("public.students");
    c.localTable = &db::StudentsTable::info();
    c.localTableName = QStringLiteral("students");
    const char* same[] = {"id", "student_id", "first_name", "last_name", "date_of_birth", "gender", "blood_type",
                          "nationality", "parent_contact_id", "contact_id", "parent_name", "parent_phone",
                          "parent_email", "parent_address", "parent_occupation", "emergency_contact_name",
                          "emergency_contact_phone", "emergency_contact_relation", "medical_info", "allergies",
                          "medications", "dietary_restrictions", "doctor_name", "doctor_phone",
                          "pickup_authorized_persons", "enrollment_date", "class_group_id", "status", "notes",
                          "updated_at", "deleted_at"};
    // These columns have the same name on both sides; only the photo, added next, is renamed.
    for (const char* name : same) c.columns << SyncColumn{QString::fromLatin1(name), QString::fromLatin1(name)};
    c.columns << SyncColumn{QStringLiteral("photo_b64"), QStringLiteral("photo")};
    return c;
}

void checkPulled(benchmark::State& state, AppDatabase& db)
{
    // count(*) yields one row even for an empty table, so the dereference holds. Students stored
    // without a photo are not counted and fail the check.
    if (db.connection().queryValue("SELECT count(*) FROM students WHERE photo IS NOT NULL")->integer() != kStudents)
        state.SkipWithError("not every student was stored");
}

void BM_StudentRunFirstPull(benchmark::State& state)
{
    fillRemote();
    for (auto _ : state) {
        // A new device for each iteration keeps every pull a first one; a reused file would
        // already hold the students.
        const test::Device device = newDevice(state, "students.db");
        device.run([&](AppDatabase& db) {
            StudentPull(db).pull();
            checkPulled(state, db);
        });
    }
    state.counters["students"] = kStudents;
}

void BM_EngineBareStudentPull(benchmark::State& state)
{
    fillRemote();
    for (auto _ : state) {
        const test::Device device = newDevice(state, "bare.db");
        device.run([&](AppDatabase& db) {
            // Same table and same check as the student run, so the difference between the two
            // times comes from the pull itself.
            BaseSyncService(db, QStringLiteral("students"), bareStudentConfig()).pull();
            checkPulled(state, db);
        });
    }
    state.counters["students"] = kStudents;
}

}  // namespace

BENCHMARK(BM_StudentRunFirstPull)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineBareStudentPull)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Empties the account slot after the last benchmark has used it and while the application
    // object still exists.
    bench::accountSlot().reset();
    return 0;
}
