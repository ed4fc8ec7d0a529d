// Publishing 200 student notes with one 100 KB file each through the school
// publication (worker thread, session on this thread) against the backend
// client's bare uploads and upserts of the same data sent one after another
// (compare the two times, aim at most 1.5x). Runs against a stand-in on the
// test cluster (ORVO_TEST_PG_*).
#include "app/data/app_database.h"
#include "app/services/publish/nursery_publisher.h"
#include "app/services/publish/nursery_remote.h"
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/storage_client.h"
#include "backend/client/token_store.h"
#include "tests/backend/standin_process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

// Both benchmarks draw on one lazily built Setup, which starts the server, signs a user in and
// seeds a local database with the notes to publish. BM_PublishNotes marks those notes unpublished
// again before each timed pass, then runs the publisher on a worker thread while the main thread's
// event loop stays free for the session. BM_BareClientNotes leaves the database alone and chains
// its requests through callbacks on the main thread. The seeded ids, timestamps and file name
// reappear as literals in the second benchmark, so a change to one side has to be made on the
// other.
constexpr int kNotes = 200;
constexpr int kFileBytes = 100 * 1024;

// Each call answers through its callback before it returns: saving and erasing report success,
// loading reports that nothing is stored. No sign-in therefore carries over from an earlier run.
class NoTokens : public orvo::backend::TokenStore {
public:
    void save(const QString&, const QString&, Done done) override { done(true, {}); }
    void load(const QString&, Loaded done) override { done(std::nullopt, {}); }
    void erase(const QString&, Done done) override { done(true, {}); }
};

// Member order matters, since destruction runs backwards: the two clients go before the session
// they were built on, and the session goes before the token store and the server.
struct Setup {
    orvo::test::StandinProcess server;
    NoTokens tokens;
    std::unique_ptr<orvo::backend::BackendSession> session;
    std::unique_ptr<orvo::backend::RestClient> rest;
    std::unique_ptr<orvo::backend::StorageClient> storage;
    QTemporaryDir dir;
    QString path;
    QByteArray file;
    // Turns true only on the last step of setup(), so an early return leaves it false and both
    // benchmarks skip.
    bool ok = false;
};

// Filled by the first benchmark that runs and emptied by main while the application object still
// exists.
std::unique_ptr<Setup> shared;

// `work` on a worker thread while this thread's event loop serves the session.
void onWorker(const std::function<void()>& work)
{
    // The quit is queued rather than called directly because the work may end before exec()
    // starts. A posted event waits in the queue, whereas a direct quit on a loop that is not yet
    // running would be lost and exec() would never return. The join then keeps `loop` and `work`
    // alive until the thread has finished with them.
    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
}

Setup& setup()
{
    // A failed attempt is kept too: the second benchmark gets the same Setup with `ok` still false
    // and does not start the server again.
    if (shared) return *shared;
    shared = std::make_unique<Setup>();
    Setup& s = *shared;
    QString error;
    if (!s.server.start({}, &error)) {
        qWarning("stand-in: %s", qPrintable(error));
        return s;
    }
    const auto user = s.server.createUser(QStringLiteral("bench_acme"));
    // The membership row ties the new user to the company that both benchmarks publish for. It is
    // sent with the service key, before the user has signed in.
    s.server.sendJson("POST", QStringLiteral("/rest/v1/company_members"),
                      QJsonDocument(QJsonObject{{QStringLiteral("user_id"), user.id}, {QStringLiteral("company_id"), QStringLiteral("acme")}}),
                      s.server.serviceKey(), {{"Content-Profile", "nursery"}});
    s.session = std::make_unique<orvo::backend::BackendSession>(
        orvo::backend::BackendConfig{QUrl(s.server.url()), s.server.anonKey()}, s.tokens);
    bool signedIn = false;
    s.session->signInWithPassword(user.email, user.password, nullptr,
                                  [&](const std::optional<orvo::backend::BackendError>& e) { signedIn = !e; });
    // Sign-in finishes through the event loop, which qWaitFor keeps turning for up to 30 seconds.
    // A reported error leaves `signedIn` false, so it ends in the same early return as a timeout.
    if (!QTest::qWaitFor([&] { return signedIn; }, 30000)) return s;
    s.rest = std::make_unique<orvo::backend::RestClient>(*s.session);
    s.storage = std::make_unique<orvo::backend::StorageClient>(*s.session);
    s.file = QByteArray(kFileBytes, 'n');
    s.path = s.dir.filePath(QStringLiteral("bench.db"));
    // The seeding opens its own database inside the worker and closes it there; the benchmarks
    // later reopen the file by its path.
    onWorker([&] {
        const auto db = orvo::AppDatabase::open(s.path);
        auto& c = db->connection();
        c.execute("INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone,"
                  " emergency_contact_name, emergency_contact_phone, remote_id) VALUES ('A', 'B', 0, 'P', '1', 'E', '2', 900)");
        // The notes refer to the student by this local row id, while the remote id 900 inserted
        // above is what the bare client sends as student_external_id.
        const qint64 student = c.lastInsertRowId();
        const QString names = QStringLiteral("[\"report.pdf\"]");
        // Plain concatenation gives valid JSON because the base64 alphabet has no character that
        // needs escaping. The 102,400 bytes become 4 * 34,134 = 136,536 characters per note.
        const QString data = QStringLiteral("[\"") + QString::fromLatin1(s.file.toBase64()) + QStringLiteral("\"]");
        // One transaction around all the inserts avoids a separate commit for each of these large
        // rows.
        c.exec("BEGIN");
        for (int i = 0; i < kNotes; ++i)
            c.execute("INSERT INTO student_notes (remote_id, student_id, note, created_at, updated_at, attachment_names,"
                      " attachment_data, attachment_types) VALUES (?, ?, ?, ?, ?, ?, ?, '[\"application/pdf\"]')",
                      {orvo::sql::SqlValue(qint64(5000 + i)), orvo::sql::SqlValue(student), QStringLiteral("note %1").arg(i),
                       orvo::sql::SqlValue(qint64(1700000000 + i)), orvo::sql::SqlValue(qint64(1700000000 + i)), names, data});
        c.exec("COMMIT");
    });
    s.ok = true;
    return s;
}

void BM_PublishNotes(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing the pushed flag and the stored sync state puts the notes back to unpublished.
        // Without this, the second and third iterations would start from what the first one left
        // behind. The clock is paused meanwhile.
        onWorker([&] {
            const auto db = orvo::AppDatabase::open(s.path);
            db->connection().execute("UPDATE student_notes SET is_pushed_to_supabase = 0");
            db->connection().execute("DELETE FROM sync_states WHERE entity = 'supabase_nursery_student_notes'");
        });
        state.ResumeTiming();
        int published = 0;
        // The timed part includes starting the thread and opening the database as well as the
        // publishing itself.
        onWorker([&] {
            const auto db = orvo::AppDatabase::open(s.path);
            orvo::BackendNurseryRemote remote(*s.session);
            published = orvo::NurseryPublisher(*db, remote, QStringLiteral("acme")).publishNotes().published;
        });
        // A pass that published fewer notes did less work, so its time must not count as a result.
        if (published != kNotes) return state.SkipWithError("not every note went out");
    }
}

// The same 200 uploads and row upserts sent with the client alone, each awaited before the next.
void BM_BareClientNotes(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) return state.SkipWithError("no stand-in");
    for (auto _ : state) {
        QEventLoop loop;
        int failures = 0;
        // Each call sends one note and returns; the completion callback of its row calls the next
        // index, so no two notes are in flight together. The callbacks hold `next` by reference,
        // which is valid because loop.exec() keeps this scope alive until index 200 quits the
        // loop.
        std::function<void(int)> next = [&](int i) {
            if (i == kNotes) return loop.quit();
            // The numbers match the seeded remote ids: note 0 goes to acme/5000/0_report.pdf and
            // note 199 to acme/5199/0_report.pdf. Later iterations reuse these paths, hence the
            // upsert option below.
            const QString path = QStringLiteral("acme/%1/0_report.pdf").arg(5000 + i);
            orvo::backend::StorageClient::FileOptions options;
            options.contentType = "application/pdf";
            options.upsert = true;
            s.storage->upload(QStringLiteral("student_note_attachments"), path, s.file, options, &loop,
                              [&, i, path](const orvo::backend::StorageResponse& uploaded) {
                                  // A failed upload is only counted and its row is still sent.
                                  // Stopping the chain here would leave the loop waiting for a
                                  // quit that never comes.
                                  if (!uploaded.ok()) ++failures;
                                  const QJsonObject row{
                                      {QStringLiteral("student_external_id"), QStringLiteral("900")},
                                      {QStringLiteral("company_id"), QStringLiteral("acme")},
                                      {QStringLiteral("note"), QStringLiteral("note %1").arg(i)},
                                      {QStringLiteral("created_at"), QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC).toString(Qt::ISODateWithMs)},
                                      {QStringLiteral("attachment_names"), QJsonArray{QStringLiteral("report.pdf")}},
                                      {QStringLiteral("attachment_urls"),
                                       QJsonArray{s.storage->authenticatedUrl(QStringLiteral("student_note_attachments"), path).toString()}},
                                      {QStringLiteral("attachment_types"), QJsonArray{QStringLiteral("application/pdf")}},
                                      {QStringLiteral("attachment_sizes"), QJsonArray{kFileBytes}}};
                                  // Student and company are the same for all the notes, so
                                  // created_at, one second apart from note to note, is what tells
                                  // the rows apart in the upsert key. Repeating an iteration sends
                                  // the same 200 keys again.
                                  s.rest->send(orvo::backend::RestQuery::from(QStringLiteral("student_notes"))
                                                   .schema(QStringLiteral("nursery"))
                                                   .upsert(QJsonDocument(QJsonArray{row}),
                                                           QStringLiteral("student_external_id,company_id,created_at")),
                                               &loop, [&, i](const orvo::backend::RestResponse& r) {
                                                   if (!r.ok()) ++failures;
                                                   next(i + 1);
                                               });
                              });
        };
        next(0);
        loop.exec();
        if (failures) return state.SkipWithError("a bare request failed");
    }
}

// Wall time is the fair measure for both, since the main thread mostly waits for a worker or for
// replies and its own CPU time would miss that.
BENCHMARK(BM_PublishNotes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareClientNotes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Left to static destruction, the session and clients would outlive `app`, which ends with
    // main.
    shared.reset();
    return 0;
}
