// Clearing a conversation of 10,000 messages, 2,000 of them with a media file
// in the chat's media cache, beside another conversation of 1,000 messages:
// through ChatClearing (pool thread, pages, the checks that keep files
// outside the media folders and files other conversations use) while the UI
// thread turns its event loop with a 1 ms ticker, against deleting the same
// 2,000 files and the rows bare (QFile::remove in a loop, one DELETE on a
// bare connection). Counters: the longest gap between ticks (aim: no stall
// over 16 ms; an idle loop's own gaps under the same load beside it) and, by
// the two wall times, the ratio (aim: at most 1.5x).
#include "bench/bare_sqlite.h"

#include "chat/database/chat_database.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/chat_clearing.h"
#include "chat/services/media_path_resolver.h"

#include "base/sqlite/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace orvo;
using namespace orvo::chat;

namespace {

constexpr int kRows = 10'000;
constexpr int kFiles = 2'000;
constexpr int kOtherRows = 1'000;
const QString kChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000901");
const QString kOther = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000902");
const QString kPeer = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000901");
int fileNumber = 0;

QString rowId(int n) { return QStringLiteral("eeeeeeee-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }
QString mediaName(int n) { return QStringLiteral("cached_images/m%1.jpg").arg(n); }

// A fresh chat file with both conversations, and the 2,000 media files.
struct ClearFixture {
    explicit ClearFixture(const QTemporaryDir& dir)
        : documents(dir.filePath(QStringLiteral("documents"))),
          dbPath(dir.filePath(QStringLiteral("c%1.db").arg(++fileNumber)))
    {
        QDir().mkpath(documents + QStringLiteral("/cached_images"));
        MediaPathResolver::initialize(documents, dir.filePath(QStringLiteral("tmp")));
        ChatDatabase db(dbPath);
        db.run([](ChatDatabaseBase& base) {
              sql::Transaction transaction(base.connection());
              for (const QString& id : {kChat, kOther})
                  base.chats().insert(ChatsCompanion::insert(id, QStringLiteral("direct"), QStringLiteral("[]"),
                                                             QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")));
              for (int n = 0; n < kRows + kOtherRows; ++n) {
                  auto m = MessagesCompanion::insert(rowId(n), n < kRows ? kChat : kOther, kPeer,
                                                     n % 5 == 0 ? QStringLiteral("image") : QStringLiteral("text"),
                                                     QStringLiteral("sent"), QStringLiteral("{}"), QStringLiteral("[]"),
                                                     QStringLiteral("[]"));
                  m.content = QStringLiteral("Message number %1 about the delivery on Tuesday").arg(n);
                  if (n % 5 == 0) m.mediaPath = mediaName(n);
                  m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'720'000'000 + n, true);
                  base.messages().insert(m);
              }
              transaction.commit();
          }).waitForFinished();
        const QByteArray bytes(4096, 'x');
        for (int n = 0; n < kRows; n += 5) {
            QFile f(QDir(documents).filePath(mediaName(n)));
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        }
    }
    QString documents;
    QString dbPath;
};

// Turns the event loop until `done`, timing the longest gap between 1 ms ticks.
template <class Done>
qint64 spinUntil(Done done)
{
    QElapsedTimer sinceTick;
    qint64 gap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { gap = std::max(gap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start();
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::max(gap, sinceTick.elapsed());
}

void BM_ClearChat(benchmark::State& state)
{
    QTemporaryDir dir;
    // The program's own preferences, made where the clear runs (as in the program), in a folder of the run.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearFixture fixture(dir);
        auto db = std::make_unique<ChatDatabase>(fixture.dbPath);
        db->run([](ChatDatabaseBase&) {}).waitForFinished();  // opened before the clock runs
        state.ResumeTiming();
        QFuture<ChatClearResult> done = ChatClearing(*db).clearChat(kChat);
        longest = std::max(longest, spinUntil([&] { return done.isFinished(); }));
        state.PauseTiming();
        if (done.result().filesRemoved != kFiles) state.SkipWithError("not every file went");
        db.reset();
        state.ResumeTiming();
    }
    state.counters["longest_ui_stall_ms"] = double(longest);
}
BENCHMARK(BM_ClearChat)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_BareDelete(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        ClearFixture fixture(dir);
        QStringList files;
        for (int n = 0; n < kRows; n += 5) files << QDir(fixture.documents).filePath(mediaName(n));
        sqlite3* db = nullptr;
        sqlite3_open(fixture.dbPath.toUtf8().constData(), &db);
        state.ResumeTiming();
        for (const QString& f : files) QFile::remove(f);
        sqlite3_stmt* del = bench::prepare(db, "DELETE FROM messages WHERE conversation_id = ?");
        const QByteArray chat = kChat.toUtf8();
        sqlite3_bind_text(del, 1, chat.constData(), int(chat.size()), SQLITE_STATIC);
        bench::step(del);
        sqlite3_finalize(del);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareDelete)->Unit(benchmark::kMillisecond)->Iterations(7);

// The machine's own share: the same loop and ticker with nothing else
// running, for as long as a clear takes, so a gap the load makes is told
// from one the clear makes.
void BM_IdleLoop(benchmark::State& state)
{
    qint64 longest = 0;
    for (auto _ : state) {
        QElapsedTimer running;
        running.start();
        longest = std::max(longest, spinUntil([&] { return running.elapsed() >= 300; }));
    }
    state.counters["longest_ui_stall_ms"] = double(longest);
}
BENCHMARK(BM_IdleLoop)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
