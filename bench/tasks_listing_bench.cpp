// The task listing on 5,000 tasks, 200 of them carrying 5 MiB of attached
// files, 300 contacts linked to most tasks: TaskService::getAllTasks (tasks
// with their contacts, attachment names and types, contents left unread)
// against the same task rows read bare through the SQLite C API without the
// three attachment columns.
#include "app/data/app_database.h"
#include "app/data/queries/planning_queries.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/contacts_tables.h"
#include "app/features/calendar/services/task_service.h"
#include "bench/bare_sqlite.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvo;

namespace {

// Compares the task service's full listing with a plain SQLite scan of the same table. One fixture
// fills a temporary database on first use, and both benchmarks ask for it before their timed loop,
// so the filling is not measured. The service reads through the fixture's own connection, the bare
// scan through a second, read-only one to the same file. Both report an error unless they see all
// kTasks rows.
constexpr int kTasks = 5000;
constexpr int kWithFiles = 200;
constexpr int kContacts = 300;

struct TasksFixture {
    // Declared before db, so it is destroyed after it: the database closes before its folder is
    // removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;

    TasksFixture()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("tasks_bench.db")));
        sql::Transaction tx(db->connection());
        for (int c = 0; c < kContacts; ++c)
            db->contacts().insert(
                db::ContactsCompanion::insert(QStringLiteral("c-%1").arg(c), QStringLiteral("Contact %1").arg(c)));
        // Two files of 2.5 MiB each: 5 MiB per task that carries files.
        const QString half = QString::fromLatin1(QByteArray(5 * 1024 * 1024 / 2, 'x').toBase64());
        // Tasks lie 15 minutes apart from 30 days ago, so 5,000 of them span about 52 days, some
        // 22 of them ahead of now.
        const QDateTime start = QDateTime::currentDateTime().addDays(-30);
        TaskService tasks(*db);
        for (int i = 0; i < kTasks; ++i) {
            Task t;
            t.title = QStringLiteral("Task %1").arg(i);
            t.description = QStringLiteral("[Mar 5, 9:12 AM] Rescheduled from 10:00 AM to 3:30 PM\nCall about order %1").arg(i);
            t.dateTime = start.addSecs(i * 900);
            t.priority = QStringLiteral("high");
            t.category = QStringLiteral("work");
            // Task i gets i % 4 contacts, so every fourth has none. Task 299 gets three: c-299,
            // c-6 and c-13, the steps of 7 wrapping at 300.
            for (int k = 0; k < i % 4; ++k) {
                Contact c;
                c.id = QStringLiteral("c-%1").arg((i + k * 7) % kContacts);
                t.assignedContacts.push_back(c);
            }
            // 5000 / 200 is 25, so tasks 0, 25, 50 up to 4975 carry files.
            if (i % (kTasks / kWithFiles) == 0) {
                t.attachmentNames = QStringList{QStringLiteral("plan.pdf"), QStringLiteral("photo.png")};
                // Names, data and types run in parallel, the first entry of each being the PDF.
                // One base64 text is 3,495,256 characters for its 2,621,440 bytes.
                t.attachmentData = QStringList{half, half};
                t.attachmentTypes = QStringList{QStringLiteral("application/pdf"), QStringLiteral("image/png")};
            }
            tasks.addTask(t);
        }
        tx.commit();
    }
};

TasksFixture& fixture()
{
    static TasksFixture f;
    return f;
}

void BM_TaskListingWithContacts(benchmark::State& state)
{
    TaskService tasks(*fixture().db);
    for (auto _ : state) {
        auto list = tasks.getAllTasks();
        if (list.size() != std::size_t(kTasks)) state.SkipWithError("wrong count");
        // The list is also freed inside the loop, so its destruction is part of the time.
        benchmark::DoNotOptimize(list);
    }
}

void BM_BareTaskRowsWithoutAttachments(benchmark::State& state)
{
    sqlite3* db = nullptr;
    // Calling fixture() here makes sure the file exists even when this benchmark runs alone; the
    // read-only flag would not create it.
    sqlite3_open_v2(QFile::encodeName(fixture().dir.filePath(QStringLiteral("tasks_bench.db"))).constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = bench::prepare(
        db, "SELECT id, remote_id, title, description, task_date_time, is_completed, is_cancelled, color, priority, "
            "category, assigned_student_id, is_postponed, original_task_id, postponed_from_task_id, duration_minutes, "
            "is_recurring, recurring_days, recurring_occurrences, recurring_end_date, recurring_parent_id, calendar_id, "
            "updated_at, deleted_at, is_pushed, is_pushed_to_supabase FROM tasks WHERE deleted_at IS NULL");
    for (auto _ : state) {
        int n = 0;
        qint64 sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // Each value is fetched so the scan does real work: text adds its byte length,
                // anything else its integer value, NULL giving 0. The sum itself has no meaning.
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes(st, c);
                else
                    sum += sqlite3_column_int64(st, c);
            }
            ++n;
        }
        // Rewinds the statement, which is prepared once and stepped again from the first row in
        // the next iteration.
        sqlite3_reset(st);
        if (n != kTasks) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace

BENCHMARK(BM_TaskListingWithContacts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTaskRowsWithoutAttachments)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
