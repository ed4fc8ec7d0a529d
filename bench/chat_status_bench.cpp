// Message statuses. Marking a conversation of 10,000 unread received messages
// read (one local update, 100 status calls to a backend stand-in) against a
// bare loop sending the same payloads in chunks of 100 through the same
// client (aim at most 1.3x); and 1,000 status changes through the status gate
// against bare single-row UPDATE transactions of the same rows (aim at most
// 2x). The first pair needs the test cluster (ORVO_TEST_PG_*).
#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/token_store.h"
#include "bench/bare_sqlite.h"
#include "chat/database/chat_database.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/database/tables/users_tables.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/delivery_acknowledgment_service.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/status_rpc.h"
#include "tests/backend/standin_process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "base/sqlite/transaction.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace orvo;

// Keeps nothing and answers inside the call. A load yields no value and no error, so the session
// finds no saved sign-in and readSetup() has to sign in with a password.
class BenchTokenStore : public backend::TokenStore {
public:
    void save(const QString&, const QString&, Done done) override { done(true, {}); }
    void load(const QString&, Loaded done) override { done(std::nullopt, {}); }
    void erase(const QString&, Done done) override { done(true, {}); }
};

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Waits by running this thread's events, so callbacks that land here still arrive, which a plain
// waitForFinished() would not let happen. The limit of 600,000 ms is ten minutes; result() then
// blocks for as long as there is still no value.
template <typename T>
T await(QFuture<T> future)
{
    (void)QTest::qWaitFor([&] { return future.isFinished(); }, 600000);
    return future.result();
}

// A reader's chat file with `ids` received from `sender` in `conversation`, all "delivered".
void fillChat(chat::ChatDatabase& db, const QString& me, const QString& sender, const QString& conversation,
              const QStringList& ids)
{
    // The lambda takes copies of its arguments, and waitForFinished() holds the caller until the
    // rows are in, so a benchmark never starts on a half-filled file. One transaction spans the
    // user, the chat and all messages, which spares a commit for each of up to 10,000 rows.
    db.run([=](chat::ChatDatabaseBase& base) {
          sql::Transaction tx(base.connection());
          auto user = chat::UsersCompanion::insert(me, QStringLiteral("reader"), QStringLiteral("R"), QStringLiteral("light"));
          user.isCurrentUser = true;
          base.users().insert(user);
          base.chats().insert(chat::ChatsCompanion::insert(conversation, QStringLiteral("group"), QStringLiteral("[]"),
                                                           QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")));
          int n = 0;
          for (const QString& id : ids) {
              auto m = chat::MessagesCompanion::insert(id, conversation, sender, QStringLiteral("text"),
                                                       QStringLiteral("delivered"), QStringLiteral("{}"),
                                                       QStringLiteral("[]"), QStringLiteral("[]"));
              // Each message gets its own second, rising in the order of `ids`: the first is
              // 1,700,000,001 and the 10,000th 1,700,010,000, so no two tie when sorted by time.
              m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'700'000'000 + ++n, true);
              base.messages().insert(m);
          }
          tx.commit();
      }).waitForFinished();
}

// Puts every message of the file back to `status`, whichever conversation it is in, and clears
// `read_at`; other columns such as `delivered_at` keep what the last round wrote. It returns only
// when the update is done, so callers can keep it wholly inside their paused timing.
void resetStatuses(chat::ChatDatabase& db, const char* status)
{
    db.run([status](chat::ChatDatabaseBase& base) {
          base.connection().execute("UPDATE messages SET status = ?, read_at = NULL", {QString::fromLatin1(status)});
      }).waitForFinished();
}

// What the two server benchmarks share. The order of the members matters: later ones are built on
// references to earlier ones, and destruction runs backwards, so the manager goes before the
// acknowledgments, those before the database, and the session before its token store and the
// server.
struct ReadSetup {
    test::StandinProcess server;
    QString conversation;
    QStringList ids;
    BenchTokenStore tokens;
    std::unique_ptr<backend::BackendSession> session;
    std::unique_ptr<backend::RestClient> client;
    std::unique_ptr<chat::StatusRpc> rpc;
    QTemporaryDir dir;
    std::unique_ptr<chat::ChatDatabase> db;
    std::unique_ptr<chat::FixedChatCurrentUser> me;
    std::unique_ptr<chat::DeliveryAcknowledgmentService> acks;
    std::unique_ptr<chat::MessageStatusManager> manager;
    bool ok = false;
};

// Outlives each benchmark so the 10,000 rows are made once; main() drops it while the application
// object still exists.
std::unique_ptr<ReadSetup> shared;

// Builds the setup on the first call and hands out the same one afterwards. `shared` is set before
// anything can fail, so after a failed start the next benchmark gets the same setup with `ok`
// false and skips too, without a second try.
ReadSetup& readSetup()
{
    if (shared) return *shared;
    shared = std::make_unique<ReadSetup>();
    ReadSetup& s = *shared;
    QString error;
    if (!s.server.start({}, &error)) {
        qWarning("stand-in: %s", qPrintable(error));
        return s;
    }
    const auto sender = s.server.createUser(QStringLiteral("bench_sender"));
    const auto reader = s.server.createUser(QStringLiteral("bench_reader"));
    s.conversation = newId();
    // Goes in first, since the participants and messages posted below carry this conversation's
    // id. These rows are written with the service key, before the reader has a session.
    s.server.sendJson("POST", QStringLiteral("/rest/v1/conversations"),
                      QJsonDocument(QJsonObject{{QStringLiteral("id"), s.conversation}, {QStringLiteral("is_group"), true},
                                                {QStringLiteral("created_by"), sender.id}}),
                      s.server.serviceKey());
    QJsonArray members;
    for (const QString& id : {sender.id, reader.id})
        members.append(QJsonObject{{QStringLiteral("conversation_id"), s.conversation}, {QStringLiteral("user_id"), id}});
    s.server.sendJson("POST", QStringLiteral("/rest/v1/participants"), QJsonDocument(members), s.server.serviceKey());
    // Ten posts of 1,000 rows give the 10,000 messages. `ids` keeps them in order, and the local
    // file and the bare loop both take them from there, so both sides name the same messages.
    for (int chunk = 0; chunk < 10; ++chunk) {
        QJsonArray rows;
        for (int i = 0; i < 1000; ++i) {
            s.ids << newId();
            rows.append(QJsonObject{{QStringLiteral("id"), s.ids.last()}, {QStringLiteral("conversation_id"), s.conversation},
                                    {QStringLiteral("sender_id"), sender.id}, {QStringLiteral("status"), QStringLiteral("delivered")}});
        }
        s.server.sendJson("POST", QStringLiteral("/rest/v1/messages"), QJsonDocument(rows), s.server.serviceKey());
    }
    s.session = std::make_unique<backend::BackendSession>(backend::BackendConfig{QUrl(s.server.url()), s.server.anonKey()},
                                                          s.tokens);
    bool signedIn = false;
    s.session->signInWithPassword(reader.email, reader.password, nullptr,
                                  [&](const std::optional<backend::BackendError>& e) { signedIn = !e; });
    // A refused sign-in leaves `signedIn` false, so it shows only after the full 30 s, as `ok`
    // being false.
    s.ok = QTest::qWaitFor([&] { return signedIn; }, 30000);
    s.client = std::make_unique<backend::RestClient>(*s.session);
    s.rpc = std::make_unique<chat::StatusRpc>(*s.client);
    s.db = std::make_unique<chat::ChatDatabase>(s.dir.filePath(QStringLiteral("orvo_chat.db")));
    fillChat(*s.db, reader.id, sender.id, s.conversation, s.ids);
    s.me = std::make_unique<chat::FixedChatCurrentUser>(reader.id);
    // The acknowledgments send through the same RestClient the bare loop uses, so the two differ
    // in the chat's own work and not in the connection.
    s.acks = std::make_unique<chat::DeliveryAcknowledgmentService>(*s.db, *s.me, s.rpc->sender());
    s.manager = std::make_unique<chat::MessageStatusManager>(*s.db, *s.acks, nullptr, *s.me);
    return s;
}

void BM_MarkConversationRead10000(benchmark::State& state)
{
    ReadSetup& s = readSetup();
    if (!s.ok) {
        state.SkipWithError("no stand-in");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        resetStatuses(*s.db, "delivered");
        state.ResumeTiming();
        if (!await(s.manager->markConversationAsRead(s.conversation))) state.SkipWithError("not acknowledged");
    }
}

void BM_BareStatusCalls10000(benchmark::State& state)
{
    ReadSetup& s = readSetup();
    if (!s.ok) {
        state.SkipWithError("no stand-in");
        return;
    }
    for (auto _ : state) {
        // Taken once a round, so all 100 calls carry the same `read_at`.
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        for (int chunk = 0; chunk < 100; ++chunk) {
            QJsonArray payloads;
            // Chunk 3, for example, covers ids 300 to 399. Building the payloads is part of the
            // measured time.
            for (int i = chunk * 100; i < chunk * 100 + 100; ++i) {
                payloads.append(QJsonObject{{QStringLiteral("message_id"), s.ids[i]}, {QStringLiteral("status"), QStringLiteral("read")},
                                            {QStringLiteral("read_at"), now}});
            }
            // Each call waits for its answer before the next payload is built, so the calls run
            // one after another.
            bool done = false;
            QObject context;
            s.client->send(backend::RestQuery::rpc(QStringLiteral("update_message_status_batch"),
                                                   QJsonDocument(QJsonObject{{QStringLiteral("updates"), payloads}})),
                           &context, [&](const backend::RestResponse&) { done = true; });
            (void)QTest::qWaitFor([&] { return done; }, 60000);
        }
    }
}

constexpr int kGateChanges = 1000;

// A local file only, with no server. `dir` is declared first so that the folder is removed last,
// after the database in it has closed.
struct GateSetup {
    QTemporaryDir dir;
    QString conversation = newId();
    QStringList ids;
    std::unique_ptr<chat::ChatDatabase> db;
    chat::FixedChatCurrentUser me{newId()};
    std::unique_ptr<chat::DeliveryAcknowledgmentService> acks;
    std::unique_ptr<chat::MessageStatusManager> manager;
};

// Both gate benchmarks get the same file and ids. The library may call a benchmark function
// several times to reach its minimum time, and those calls reuse the rows as well.
GateSetup& gateSetup()
{
    static std::unique_ptr<GateSetup> s;
    if (s) return *s;
    s = std::make_unique<GateSetup>();
    for (int i = 0; i < kGateChanges; ++i) s->ids << newId();
    s->db = std::make_unique<chat::ChatDatabase>(s->dir.filePath(QStringLiteral("orvo_chat.db")));
    fillChat(*s->db, *s->me.currentUserId(), newId(), s->conversation, s->ids);
    // Drops each batch and never calls the answer, so no network work enters the comparison with
    // plain updates.
    auto never = [](const QJsonArray&, const std::optional<QSet<QString>>&, QObject*, chat::StatusBatchAnswer) {};
    s->acks = std::make_unique<chat::DeliveryAcknowledgmentService>(*s->db, s->me, never);
    s->manager = std::make_unique<chat::MessageStatusManager>(*s->db, *s->acks, nullptr, s->me);
    return *s;
}

void BM_GateChanges1000(benchmark::State& state)
{
    GateSetup& s = gateSetup();
    for (auto _ : state) {
        state.PauseTiming();
        resetStatuses(*s.db, "sent");
        state.ResumeTiming();
        // Only the last future is awaited. The time covers all 1,000 changes as long as the
        // manager finishes them in the order they were asked for.
        QFuture<bool> last;
        for (const QString& id : s.ids) {
            last = s.manager->updateMessageStatus(id, QStringLiteral("delivered"), chat::StatusUpdateSource::sync);
        }
        await(last);
    }
}

void BM_BareStatusUpdates1000(benchmark::State& state)
{
    GateSetup& s = gateSetup();
    sqlite3* db = nullptr;
    sqlite3_open(s.db->filePath().toUtf8().constData(), &db);
    // The chat database has the same file open and resets the rows through its own connection; a
    // lock it still holds is waited for, up to 5 s, instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    bench::exec(db, "PRAGMA synchronous = NORMAL");  // as the chat database runs
    sqlite3_stmt* update = bench::prepare(db, "UPDATE messages SET status = 'delivered', delivered_at = ?, updated_at = ? WHERE id = ?");
    // Converted before timing starts. The vector also keeps the bytes alive for the SQLITE_STATIC
    // binding below, which makes SQLite use them in place; `now` ends with each pass and is
    // therefore bound as a copy.
    std::vector<QByteArray> ids;
    for (const QString& id : s.ids) ids.push_back(id.toUtf8());
    for (auto _ : state) {
        state.PauseTiming();
        resetStatuses(*s.db, "sent");
        state.ResumeTiming();
        for (const QByteArray& id : ids) {
            const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
            // Takes the write lock at the start, and each row has its own commit: 1,000
            // transactions a round.
            bench::exec(db, "BEGIN IMMEDIATE");
            sqlite3_bind_text(update, 1, now.constData(), int(now.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 2, now.constData(), int(now.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 3, id.constData(), int(id.size()), SQLITE_STATIC);
            bench::step(update);
            bench::exec(db, "COMMIT");
        }
    }
    // The statement goes first, since sqlite3_close() refuses a connection that still has one.
    sqlite3_finalize(update);
    sqlite3_close(db);
}

}  // namespace

BENCHMARK(BM_MarkConversationRead10000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BareStatusCalls10000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_GateChanges1000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BareStatusUpdates1000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    // Must exist before any benchmark runs: the waits above run its events.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    shared.reset();
    return 0;
}
