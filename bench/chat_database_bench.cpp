// The chat database: opening a file of 100,000 converted messages (the
// opening step's eleven column scans and the set-up), and 10,000 message
// inserts through the generated table (each checks its fields first) against
// the same inserts by hand.
#include "bench/bare_sqlite.h"

#include "chat/database/chat_database.h"
#include "chat/database/tables/messages_tables.h"

#include "base/sqlite/transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Measures how long an already filled chat database takes to open, and what inserting through the
// generated table costs next to a hand-prepared statement. The two insert benchmarks mirror each
// other: a new file and schema with the clock paused, then one timed transaction including its
// commit, then an untimed close. Ids come from uuidLike, which pads the number to 12 digits, so 42
// ends in 000000000042. The row count arrives as state.range(0) from each registration.
QString uuidLike(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// A fresh file per timed run.
int fileNumber = 0;

// Shared by the filling step and the hand-written benchmark, which both supply id, conversation,
// sender, content, time and sequence number in this order; a change to the placeholders must reach
// both.
constexpr const char* kInsertSql =
    "INSERT INTO messages (id, conversation_id, sender_id, type, content, status, reactions, mentions, "
    "link_previews, created_at, sequence_number) VALUES (?, ?, ?, 'text', ?, 'sent', '{}', '[]', '[]', ?, ?)";

void BM_OpenConvertedFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvo_chat.db"));
    {
        // The inner scope closes this database before the timed loop opens the file again.
        ChatDatabase db(path);
        db.run([&state](ChatDatabaseBase& base) {
              sql::Connection& c = base.connection();
              // A single transaction for the whole fill; otherwise SQLite would commit each of the
              // 100,000 rows separately.
              sql::Transaction tx(c);
              for (int i = 0; i < state.range(0); ++i) {
                  // The remainders spread the rows over 200 conversations and 50 senders, 500 rows
                  // to a conversation. Row 250 goes to conversation 50 and sender 0.
                  c.execute(kInsertSql, {uuidLike(i), uuidLike(i % 200), uuidLike(i % 50), QStringLiteral("Hello there"),
                                         QStringLiteral("2024-01-15T10:00:00"), qint64(i)});
              }
              tx.commit();
          }).waitForFinished();
    }
    for (auto _ : state) {
        ChatDatabase db(path);
        // Waiting for an empty job makes the iteration last until the database has finished work
        // handed to it, not just until the constructor returns.
        db.run([](ChatDatabaseBase&) {}).waitForFinished();
    }
}
BENCHMARK(BM_OpenConvertedFile)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GeneratedInserts(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir.filePath(QStringLiteral("g%1.db").arg(++fileNumber));
        // Works on the base class directly in this thread, so no future or wait enters the figure.
        // The unique_ptr lets the connection be closed while the clock is paused; base must not be
        // used after that.
        auto owner = std::make_unique<ChatDatabaseBase>(std::make_unique<sql::Connection>(path));
        ChatDatabaseBase& base = *owner;
        for (const auto& e : ChatDatabaseBase::allSchemaEntities()) base.connection().exec(e.sql);
        // The same instant as the text bound by hand below: 1,700,000,000 seconds after the epoch
        // is 2023-11-14T22:13:20Z.
        const sql::DateTime at = sql::DateTime::fromMSecsSinceEpoch(1'700'000'000'000, true);
        state.ResumeTiming();
        sql::Transaction tx(base.connection());
        for (int i = 0; i < state.range(0); ++i) {
            auto m = MessagesCompanion::insert(uuidLike(i), uuidLike(i % 200), uuidLike(i % 50), QStringLiteral("text"),
                                               QStringLiteral("sent"), QStringLiteral("{}"), QStringLiteral("[]"),
                                               QStringLiteral("[]"));
            m.content = QStringLiteral("Hello there");
            m.createdAt = at;
            m.sequenceNumber = i;
            base.messages().insert(m);
        }
        tx.commit();
        // Closing (the checkpoint) is left out, as for the hand-written inserts.
        state.PauseTiming();
        owner.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GeneratedInserts)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_HandWrittenInserts(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray path = dir.filePath(QStringLiteral("h%1.db").arg(++fileNumber)).toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open(path.constData(), &db);
        bench::exec(db, "PRAGMA journal_mode = WAL");
        bench::exec(db, "PRAGMA synchronous = FULL");
        for (const auto& e : ChatDatabaseBase::allSchemaEntities()) bench::exec(db, e.sql);
        state.ResumeTiming();
        // IMMEDIATE takes the write lock here instead of at the first insert.
        bench::exec(db, "BEGIN IMMEDIATE");
        sqlite3_stmt* st = bench::prepare(db, kInsertSql);
        for (int i = 0; i < state.range(0); ++i) {
            const QByteArray id = uuidLike(i).toUtf8(), conversation = uuidLike(i % 200).toUtf8(),
                             sender = uuidLike(i % 50).toUtf8();
            // These byte arrays end with each pass, so SQLITE_TRANSIENT has SQLite take its own
            // copy. The literals below live as long as the program and can be bound as
            // SQLITE_STATIC.
            sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, conversation.constData(), int(conversation.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, sender.constData(), int(sender.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, "Hello there", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 5, "2023-11-14T22:13:20.000Z", -1, SQLITE_STATIC);
            sqlite3_bind_int64(st, 6, i);
            bench::step(st);
        }
        sqlite3_finalize(st);
        bench::exec(db, "COMMIT");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}
// The same row count as the generated inserts, so the two times compare directly: 20 ms would be 2
// µs a row.
BENCHMARK(BM_HandWrittenInserts)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
