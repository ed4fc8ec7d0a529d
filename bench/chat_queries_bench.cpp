// Chat message and chat list queries over a file of 100,000 messages in 2,000
// chats, one conversation holding 10,000 of them: a page of 50 through the
// worker against the same SELECT by hand; the conversation's live list after
// one status change (worker and UI-thread processor time per delivery, against
// a bare SELECT of the same rows); a one-word search; the live chat list.
#include "bench/bare_sqlite.h"

#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"

#include "base/sqlite/transaction.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

using namespace orvo;
using namespace orvo::chat;

namespace {

constexpr int kMessages = 100'000;
constexpr int kChats = 2'000;
// Gets the messages whose index is a multiple of ten, 100,000 / 10 = 10,000 rows; the list checks
// below rely on that count.
constexpr int kBigChat = 0;  // every tenth message

// Builds a repeatable id, so a benchmark can name a row without looking it up. `kind` keeps the
// ranges apart (1 chats, 2 messages, 3 senders): uuidOf(2, 30) is
// "00000002-0000-4000-8000-000000000030".
QString uuidOf(int kind, int n)
{
    return QStringLiteral("%1-0000-4000-8000-%2").arg(kind, 8, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
}

// Counts only the calling thread's processor time, not time spent blocked. To measure the database
// worker it has to be called on the worker, through `db.run`. Only differences between two
// readings on the same thread mean anything.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The shared file, filled once by hand-written inserts.
struct Fixture {
    // Declared before `db`, so it is destroyed after it: the database closes before its directory
    // is removed.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<ChatDatabase> db;

    Fixture()
    {
        path = dir.filePath(QStringLiteral("orvo_chat.db"));
        db = std::make_unique<ChatDatabase>(path);
        // The wait ensures the rows are committed before a benchmark opens its own connection to
        // the file.
        db->run([](ChatDatabaseBase& base) { fill(base.connection()); }).waitForFinished();
    }

    static void fill(sql::Connection& c)
    {
        static const char* words[] = {"hello", "see you", "meeting at ten", "invoice sent", "thanks", "call me",
                                      "on my way", "photo", "lunch?", "done"};
        // One transaction around all 102,000 inserts; otherwise each would be committed
        // separately, which makes filling the file far slower.
        sql::Transaction tx(c);
        // Every hundredth chat is pinned, 20 in all. The third `last_message_at` case is an empty
        // value, so about a third of the chats have no last message time.
        for (int chat = 0; chat < kChats; ++chat) {
            c.execute("INSERT INTO chats (id, type, participant_ids, notification_settings, admin_ids, permissions, "
                      "is_pinned, last_message_at, created_at) VALUES (?, 'direct', '[]', '{}', '[]', '{}', ?, ?, ?)",
                      {uuidOf(1, chat), chat % 100 == 0,
                       // Three stored forms, as files written over the years hold them.
                       chat % 3 == 0 ? sql::SqlValue(QStringLiteral("2024-03-%1T10:00:00.000Z").arg(chat % 28 + 1, 2, 10, QLatin1Char('0')))
                       : chat % 3 == 1 ? sql::SqlValue(QStringLiteral("2024-03-%1T12:00:00.000 +02:00").arg(chat % 28 + 1, 2, 10, QLatin1Char('0')))
                                       : sql::SqlValue(),
                       QStringLiteral("2024-01-01 08:00:00")});
        }
        for (int i = 0; i < kMessages; ++i) {
            // The remaining 90,000 messages spread over chats 1 to 1,999, about 45 each: index
            // 1,999 gives 1 + 0 = chat 1, index 2,001 gives chat 3.
            const int chat = i % 10 == 0 ? kBigChat : 1 + i % (kChats - 1);
            QString content = QString::fromLatin1(words[i % 10]) + QStringLiteral(" #%1").arg(i);
            // Marks 1,031 messages (indexes 0, 97, ... 99,910) for the one-word search, which
            // needs at least `searchLimit` matches.
            if (i % 97 == 0) content += QStringLiteral(" budget");
            // All messages share one timestamp, so order comes from `sequence_number`. Three
            // neighbouring indexes share a number (30, 31 and 32 give 10), but messages of one
            // chat are at least ten indexes apart, so there are no ties inside a conversation.
            c.execute("INSERT INTO messages (id, conversation_id, sender_id, type, content, status, reactions, "
                      "mentions, link_previews, created_at, updated_at, sequence_number) "
                      "VALUES (?, ?, ?, 'text', ?, 'sent', '{}', '[]', '[]', ?, ?, ?)",
                      {uuidOf(2, i), uuidOf(1, chat), uuidOf(3, i % 50), content,
                       QStringLiteral("2024-01-15T10:00:00.000Z"),
                       QStringLiteral("2024-01-15T10:00:00.000Z"), qint64(i / 3)});
        }
        tx.commit();
    }
};

// Created on first use and then shared. Writes made by one benchmark stay for the next, but they
// only change status and unread counts, never the number of rows, so the size checks hold in
// whatever order the benchmarks run.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The page's SQL, as MessageQueries sends it.
constexpr const char* kPageSql =
    "SELECT * FROM messages WHERE conversation_id = ? AND is_deleted = 0 "
    "ORDER BY sequence_number DESC, julianday(created_at) DESC, created_at DESC, id DESC LIMIT ? OFFSET ?";

// The same page as MessageQueries reads it: the sort over row ids only.
constexpr const char* kRowidPageSql =
    "SELECT * FROM messages WHERE rowid IN (SELECT rowid FROM messages WHERE conversation_id = ? AND is_deleted = 0 "
    "ORDER BY sequence_number DESC, julianday(created_at) DESC, created_at DESC, id DESC LIMIT ? OFFSET ?) "
    "ORDER BY sequence_number DESC, julianday(created_at) DESC, created_at DESC, id DESC";

// Every column of every row copied out, as a hand-written reader must.
int readAll(sqlite3_stmt* st, std::vector<QString>& texts)
{
    // Any step result other than a row ends the loop, an error included, so a failed read shows up
    // as a low count that the callers reject.
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int col = 0; col < sqlite3_column_count(st); ++col) {
            switch (sqlite3_column_type(st, col)) {
            case SQLITE_TEXT:
                texts.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                                  sqlite3_column_bytes(st, col)));
                break;
            case SQLITE_INTEGER:
                // Numbers are not stored, so the compiler has to be kept from dropping the reads.
                benchmark::DoNotOptimize(sqlite3_column_int64(st, col));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(st, col));
                break;
            default:
                break;
            }
        }
    }
    // Lets the statement be bound and run again, and ends its read so that it does not hold a
    // snapshot of the file between iterations.
    sqlite3_reset(st);
    return rows;
}

// `result()` blocks until the worker has answered, so the time includes the trip to the worker and
// back as well as the query and the building of Message objects.
void BM_PageOfFifty(benchmark::State& state)
{
    MessageQueries messages(*fixture().db);
    for (auto _ : state) {
        auto page = messages.getMessagesForChat(uuidOf(1, kBigChat), 50).result();
        if (page.size() != 50) state.SkipWithError("short page");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_PageOfFifty)->Unit(benchmark::kMicrosecond);

// Runs one of the page statements on a connection of its own. Opening and preparing are outside
// the loop, so an iteration costs only binding, stepping and copying.
void pageBySqlite(benchmark::State& state, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(fixture().path.toUtf8().constData(), &db);
    sqlite3_stmt* st = bench::prepare(db, sql);
    // Must outlive the loop: SQLITE_STATIC tells SQLite to keep the pointer and make no copy.
    const QByteArray chat = uuidOf(1, kBigChat).toUtf8();
    for (auto _ : state) {
        std::vector<QString> texts;
        sqlite3_bind_text(st, 1, chat.constData(), int(chat.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 2, 50);
        sqlite3_bind_int(st, 3, 0);
        if (readAll(st, texts) != 50) state.SkipWithError("short page");
        benchmark::DoNotOptimize(texts);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
void BM_PageOfFiftyBySqlite(benchmark::State& state)
{
    pageBySqlite(state, kPageSql);
}
BENCHMARK(BM_PageOfFiftyBySqlite)->Unit(benchmark::kMicrosecond);

void BM_PageOfFiftyBySqliteRowids(benchmark::State& state)
{
    // Here the sort carries row ids alone and full rows are read just for the 50 chosen. The outer
    // ORDER BY is needed because IN does not preserve the subquery's order.
    pageBySqlite(state, kRowidPageSql);
}
BENCHMARK(BM_PageOfFiftyBySqliteRowids)->Unit(benchmark::kMicrosecond);

// One status change, then the conversation's whole live list delivered on
// this (UI) thread. Counters: processor time of the worker and of this thread.
void BM_WatchAfterStatusChange(benchmark::State& state)
{
    ChatDatabase& db = *fixture().db;
    MessageQueries messages(db);
    QObject context;
    QEventLoop loop;
    std::size_t delivered = 0;
    // `watch` has to stay in scope for the whole benchmark. The callback refers to `delivered` and
    // `loop`, both declared earlier and so destroyed after it.
    ChatWatch watch = messages.watchMessagesForChat(uuidOf(1, kBigChat), &context, [&](const std::vector<Message>& rows) {
        delivered = rows.size();
        loop.quit();
    });
    // Takes the initial list out of the way; otherwise the first timed wait would end on it and
    // not on the update's delivery.
    loop.exec();  // the first delivery
    double workerMs = 0, uiMs = 0;
    int n = 0;
    for (auto _ : state) {
        // The lambda runs on the worker, so this reads the worker's clock; reading it here
        // directly would give this thread's.
        const double workerBefore = db.run([](ChatDatabaseBase&) { return threadCpuMs(); }).result();
        const double uiBefore = threadCpuMs();
        // `(i % 1000) * 10` is always a multiple of ten and so a message of the big conversation:
        // the 20 iterations touch messages 0, 10, ... 190. All start as "sent", so "delivered" or
        // "read" is a real change each time.
        const int i = n++;
        (void)messages.updateMessageStatus(uuidOf(2, (i % 1000) * 10),
                                           i % 2 ? QStringLiteral("read") : QStringLiteral("delivered"), std::nullopt);
        // The delivery reaches this thread through its event loop, and nothing between the update
        // and this line processes events, so quit() cannot come before exec() and be lost.
        loop.exec();
        // Taken before the worker's clock is asked for, so that request is not counted as UI time.
        uiMs += threadCpuMs() - uiBefore;
        workerMs += db.run([](ChatDatabaseBase&) { return threadCpuMs(); }).result() - workerBefore;
    }
    // Checks the last delivery: a status change must leave all 10,000 messages in the list.
    if (delivered != std::size_t(kMessages / 10)) state.SkipWithError("wrong list");
    state.counters["worker_ms"] = workerMs / double(state.iterations());
    state.counters["ui_ms"] = uiMs / double(state.iterations());
}
BENCHMARK(BM_WatchAfterStatusChange)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same 10,000 rows by a bare SELECT on one thread.
void BM_ConversationBySqlite(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(fixture().path.toUtf8().constData(), &db);
    sqlite3_stmt* st = bench::prepare(db, kPageSql);
    const QByteArray chat = uuidOf(1, kBigChat).toUtf8();
    for (auto _ : state) {
        std::vector<QString> texts;
        sqlite3_bind_text(st, 1, chat.constData(), int(chat.size()), SQLITE_STATIC);
        // A negative LIMIT means no limit in SQLite, so the page statement returns the whole
        // conversation.
        sqlite3_bind_int(st, 2, -1);
        sqlite3_bind_int(st, 3, 0);
        if (readAll(st, texts) != kMessages / 10) state.SkipWithError("wrong list");
        benchmark::DoNotOptimize(texts);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_ConversationBySqlite)->Unit(benchmark::kMillisecond);

void BM_SearchOneWord(benchmark::State& state)
{
    MessageQueries messages(*fixture().db);
    for (auto _ : state) {
        auto found = messages.searchMessages(QStringLiteral("budget")).result();
        // The 1,031 marked messages are cut to the limit, so anything but a full result means the
        // search or the data has changed.
        if (found.size() != std::size_t(MessageQueries::searchLimit)) state.SkipWithError("wrong matches");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SearchOneWord)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The live chat list after one unread count changes: write to delivery.
void BM_WatchAllChats(benchmark::State& state)
{
    ChatDatabase& db = *fixture().db;
    ChatQueries chats(db);
    QObject context;
    QEventLoop loop;
    std::size_t listed = 0;
    ChatWatch watch = chats.watchAllChats(&context, [&](const std::vector<Chat>& rows) {
        listed = rows.size();
        loop.quit();
    });
    loop.exec();
    int n = 0;
    for (auto _ : state) {
        // Goes through the chats in turn and starts over after 2,000. waitForFinished() blocks
        // without processing events, so the resulting delivery is still pending when the loop
        // starts.
        chats.incrementUnreadCount(uuidOf(1, n++ % kChats)).waitForFinished();
        loop.exec();
    }
    if (listed != std::size_t(kChats)) state.SkipWithError("wrong list");
}
BENCHMARK(BM_WatchAllChats)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run: the live lists reach this thread through its event
    // loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
