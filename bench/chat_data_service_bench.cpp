// 1,000 received chat messages stored through the data service (each one its
// own transaction of row, chat preview and unread step, awaited in turn)
// against bare SQLite transactions writing the same rows and chat updates.
#include "bench/bare_sqlite.h"

#include "chat/database/chat_time_text.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/services/database_service.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Times the storing of the same 1,000 messages two ways, on a new database file per iteration.
// Both benchmarks build their messages through receivedMessage and put the chat row in place while
// the clock is paused. One then hands the messages to DatabaseService and waits on each future;
// the other runs an insert and two chat updates per message on a raw SQLite handle. The chat row
// has to come first, since the raw updates find it by id.
constexpr int kCount = 1000;
const QString kChatId = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kSenderId = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000001");
// Shared by both benchmarks and raised before use, so the files are numbered from 1 and no two
// iterations in a process get the same number.
int fileNumber = 0;

QString idOf(int n)
{
    // Pads n with zeros to 12 digits, so 7 ends in 000000000007 and ids have equal length.
    return QStringLiteral("cccccccc-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

ChatMessage receivedMessage(int n)
{
    ChatMessage m;
    m.id = idOf(n);
    m.conversationId = kChatId;
    m.senderId = kSenderId;
    m.content = QStringLiteral("Message number %1 about the delivery on Tuesday").arg(n);
    m.messageType = MessageType::text;
    // One second apart, so each message is newer than the one before it.
    m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'720'000'000 + n, true);
    m.updatedAt = m.createdAt;
    return m;
}

void BM_ReceivedThroughDataService(benchmark::State& state)
{
    QTemporaryDir dir;
    // Kept in the temporary folder, away from real user settings. It is declared after dir, so it
    // is destroyed, and can still write its file, before the folder goes.
    QSettings preferences(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    for (auto _ : state) {
        state.PauseTiming();
        ChatDatabase db(dir.filePath(QStringLiteral("s%1.db").arg(++fileNumber)));
        db.run([](ChatDatabaseBase& base) {
              base.chats().insert(ChatsCompanion::insert(kChatId, QStringLiteral("direct"), QStringLiteral("[]"),
                                                         QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")));
          }).waitForFinished();
        DatabaseService service(db, [] { return std::optional<QString>(); }, &preferences);
        std::vector<ChatMessage> messages;
        for (int i = 0; i < kCount; ++i) messages.push_back(receivedMessage(i));
        state.ResumeTiming();
        // Waiting inside the loop keeps one insert in flight at a time, so the figure includes the
        // hand-over and the wait for each message.
        for (const ChatMessage& m : messages) service.insertMessageIfNotExists(m).waitForFinished();
    }
}
// The time reported is for a whole iteration of kCount messages: 50 ms would mean 50 µs a message.
BENCHMARK(BM_ReceivedThroughDataService)->Unit(benchmark::kMillisecond);

void BM_ReceivedBySqlite(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir.filePath(QStringLiteral("h%1.db").arg(++fileNumber));
        // The chat database's own set-up (schema, pragmas, indexes), then closed.
        {
            ChatDatabase db(path);
            // Both updates below target this row. Without it they would match nothing, and SQLite
            // does not treat that as an error.
            db.run([](ChatDatabaseBase& base) {
                  base.chats().insert(ChatsCompanion::insert(kChatId, QStringLiteral("direct"), QStringLiteral("[]"),
                                                             QStringLiteral("{}"), QStringLiteral("[]"),
                                                             QStringLiteral("{}")));
              }).waitForFinished();
        }
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        bench::exec(db, "PRAGMA synchronous = NORMAL");
        // The bindings below use SQLITE_STATIC, which makes SQLite read these buffers in place.
        // They must stay alive and unchanged while the statements use them.
        std::vector<QByteArray> ids, contents, times;
        for (int i = 0; i < kCount; ++i) {
            const ChatMessage m = receivedMessage(i);
            ids.push_back(m.id.toUtf8());
            contents.push_back(m.content.toUtf8());
            times.push_back(ChatTimeText::write(m.createdAt).toUtf8());
        }
        const QByteArray chat = kChatId.toUtf8(), sender = kSenderId.toUtf8();
        state.ResumeTiming();
        // Prepared once per iteration, inside the timed part, then reused for each message. Its
        // seven parameters are id, chat, sender, content, the two times and the sequence number.
        sqlite3_stmt* insert = bench::prepare(
            db, "INSERT INTO messages (id, conversation_id, sender_id, type, content, status, reactions, mentions, "
                "link_previews, is_forwarded, forward_count, is_edited, is_announcement, is_system_message, is_deleted, "
                "deleted_for_everyone, is_starred, created_at, updated_at, server_timestamp, sequence_number, "
                "is_encrypted) VALUES (?, ?, ?, 'text', ?, 'delivered', '{}', '[]', '[]', 0, 0, 0, 0, 0, 0, 0, 0, ?, ?, "
                "NULL, ?, 0)");
        sqlite3_stmt* preview = bench::prepare(
            db, "UPDATE chats SET last_message_id = ?, last_message_text = ?, last_message_sender_id = ?, "
                "last_message_at = ?, updated_at = ? WHERE id = ?");
        sqlite3_stmt* unread =
            bench::prepare(db, "UPDATE chats SET unread_count = unread_count + 1, updated_at = ? WHERE id = ?");
        for (int i = 0; i < kCount; ++i) {
            // One transaction per message, so the cost of 1,000 commits is in the figure; a single
            // outer transaction would hide it.
            bench::exec(db, "BEGIN");
            sqlite3_bind_text(insert, 1, ids[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, chat.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, sender.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, contents[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, times[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, times[i].constData(), -1, SQLITE_STATIC);
            // The value is beyond 32 bits, so it needs the int64 binding.
            sqlite3_bind_int64(insert, 7, 1'800'000'000'000 + i);
            bench::step(insert);
            sqlite3_bind_text(preview, 1, ids[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(preview, 2, contents[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(preview, 3, sender.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(preview, 4, times[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(preview, 5, times[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(preview, 6, chat.constData(), -1, SQLITE_STATIC);
            bench::step(preview);
            sqlite3_bind_text(unread, 1, times[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(unread, 2, chat.constData(), -1, SQLITE_STATIC);
            bench::step(unread);
            bench::exec(db, "COMMIT");
        }
        // sqlite3_close refuses to close a handle that still has unfinalized statements, so these
        // go first.
        sqlite3_finalize(insert);
        sqlite3_finalize(preview);
        sqlite3_finalize(unread);
        state.PauseTiming();
        sqlite3_close(db);
        // The benchmark loop expects a running clock when the body ends, also after the last
        // iteration.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReceivedBySqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
