// The open conversation's message window over a 10,000-message conversation
// on a real file, drawn by a list view with a plain delegate: the first 50
// rows shown (window built until its list painted) against a bare SQLite read
// of the same 50 rows; then scrolling end to end while a worker writes
// download progress 10 times a second over its own connection, the slowest
// UI-thread turn being what matters (aim: none over 16 ms). The worker's
// write reaches the window as the messaging service's would: through the
// container's refresh of the open conversation. The scroll runs under a plain
// delegate (one line of text) and, beside it, under the list view's own
// styled delegate, whose full paint costs several times more.
#include "chat/database/chat_database.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/messaging_service_registry.h"
#include "chat/state/paginated_messages_notifier.h"
#include "chat/state/screen_wake_lock.h"

#include "base/sqlite/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QMetaEnum>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <numeric>
#include <memory>
#include <vector>

using namespace orvo;
using namespace orvo::chat;

namespace {

constexpr int kMessages = 10'000;
const QString kBenchChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");

QString benchMessageId(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

struct WindowBenchFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("orvo_chat.db"));
    std::unique_ptr<ChatDatabase> db = std::make_unique<ChatDatabase>(path);

    WindowBenchFile()
    {
        db->run([](ChatDatabaseBase& base) {
              sql::Transaction write(base.connection());
              for (int n = 0; n < kMessages; ++n) {
                  auto m = MessagesCompanion::insert(
                      benchMessageId(n), kBenchChat, QStringLiteral("cccccccc-0000-4000-8000-000000000003"),
                      n % 10 == 0 ? QStringLiteral("image") : QStringLiteral("text"), QStringLiteral("read"),
                      QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
                  m.sequenceNumber = n;
                  m.content = QStringLiteral("Message %1 of a long conversation about the order and its delivery").arg(n);
                  m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'760'000'000 + n * 60, true);
                  base.messages().insert(m);
              }
              write.commit();
          }).waitForFinished();
    }
};

WindowBenchFile& windowFile()
{
    static WindowBenchFile file;
    return file;
}

class BenchWakeLock final : public ScreenWakeLock {
public:
    void enable() override {}
    void disable() override {}
};

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// This thread's time on a processor and runnable waiting for one, from the
// scheduler: tells a turn that worked long from one that was kept waiting.
struct ThreadTimes {
    double runMs = 0;
    double queuedMs = 0;
};

ThreadTimes threadTimes()
{
    ThreadTimes times;
    if (FILE* file = std::fopen("/proc/thread-self/schedstat", "r")) {
        unsigned long long run = 0, queued = 0;
        if (std::fscanf(file, "%llu %llu", &run, &queued) == 2) {
            times.runMs = double(run) / 1e6;
            times.queuedMs = double(queued) / 1e6;
        }
        std::fclose(file);
    }
    return times;
}

// The longest single event this thread handled while `timing`: how long it
// stayed away from its event loop at once, whatever the bench counts as a turn.
class BenchApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Workers' event loops come through here too.
        if (!timing || depth_ > 0 || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        QElapsedTimer took;
        took.start();
        ++depth_;
        const bool done = QApplication::notify(receiver, event);
        --depth_;
        const double ms = msSince(took);
        longestEventMs = std::max(longestEventMs, ms);
        if (ms > 16) {
            ++eventsOver16;
            const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
            slowEvents.push_back(QStringLiteral("%1 ms: %2 to %3")
                                     .arg(ms, 0, 'f', 1)
                                     .arg(type ? QString::fromLatin1(type) : QString::number(int(event->type())))
                                     .arg(QString::fromLatin1(receiver->metaObject()->className())));
        }
        return done;
    }

    bool timing = false;
    double longestEventMs = 0;
    int eventsOver16 = 0;
    QStringList slowEvents;  // what each of them was, for the run's log

private:
    int depth_ = 0;
};

// Counts the paints of a widget.
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// The plain delegate: the row's text on one line, nothing drawn by the style.
class PlainTextDelegate final : public QAbstractItemDelegate {
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), option.fontMetrics.height() + 4};
    }
};

void turnUntil(const std::function<bool()>& done)
{
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_WindowFirst50Shown(benchmark::State& state)
{
    WindowBenchFile& file = windowFile();
    for (auto _ : state) {
        PaginatedMessagesNotifier window(*file.db, kBenchChat);
        QListView view;
        view.setModel(&window);
        view.resize(400, 800);
        view.show();
        turnUntil([&] { return !window.state().isLoading; });
        view.viewport()->repaint();
        state.PauseTiming();
        if (window.rowCount() != 50) state.SkipWithError("first page is not 50 rows");
        window.dispose();
        view.setModel(nullptr);
        // The live query's re-read of the whole conversation queued behind it.
        for (int round = 0; round < 3; ++round) file.db->run([](ChatDatabaseBase&) {}).waitForFinished();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_BareSqliteFirst50(benchmark::State& state)
{
    WindowBenchFile& file = windowFile();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT * FROM messages WHERE conversation_id = ? AND is_deleted = 0 "
                           "ORDER BY sequence_number DESC, julianday(created_at) DESC, created_at DESC, id DESC "
                           "LIMIT 50",
                           -1, &st, nullptr);
        const QByteArray chat = kBenchChat.toUtf8();
        sqlite3_bind_text(st, 1, chat.constData(), int(chat.size()), SQLITE_STATIC);
        QStringList cells;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(cells);
    }
    sqlite3_close(db);
}

void BM_ScrollWhileWorkerWritesProgress(benchmark::State& state)
{
    WindowBenchFile& file = windowFile();
    MessagingServiceRegistry messaging;
    BenchWakeLock wakeLock;
    ChatViewState viewState({*file.db, messaging, wakeLock});
    PaginatedMessagesNotifier& window = viewState.paginatedMessages(kBenchChat);
    QListView view;
    view.setUniformItemSizes(true);
    PlainTextDelegate plain;
    if (state.range(2) == 1) view.setItemDelegate(&plain);
    view.setModel(&window);
    view.resize(400, 800);
    view.show();
    turnUntil([&] { return window.rowCount() == kMessages; });  // the live query surfaced the whole conversation
    QScrollBar* bar = view.verticalScrollBar();

    std::atomic<bool> stop = false;
    std::atomic<int> writes = 0;
    QObject receiver;
    // From the UI thread's refresh to the worker's answer: the re-read of the
    // whole conversation on the database's worker.
    std::vector<double> rereads;
    QElapsedTimer reread;
    QObject::connect(&window, &PaginatedMessagesNotifier::snapshotOffered, &receiver, [&] {
        if (reread.isValid()) rereads.push_back(msSince(reread));
        reread.invalidate();
    });
    std::unique_ptr<QThread> worker(QThread::create([&] {
        ChatDatabase own(file.path);
        // Counted on across the runs sharing the file, so no write stores a
        // value a row already holds: each one is a change the window shows.
        static std::atomic<int> ticks = 0;
        while (!stop && state.range(0) != 0) {
            const int tick = ticks++;
            own.run([tick](ChatDatabaseBase& base) {
                   base.connection().execute("UPDATE messages SET download_progress = ? WHERE id = ?",
                                             {double(tick + 1) / 1e6, benchMessageId(kMessages - 1 - tick % 40)});
               }).waitForFinished();
            ++writes;
            if (state.range(0) == 1) {
                QMetaObject::invokeMethod(
                    &receiver,
                    [&] {
                        if (!reread.isValid()) reread.start();
                        viewState.refreshOpenConversation(kBenchChat);
                    },
                    Qt::QueuedConnection);
            }
            QThread::msleep(100);
        }
    }));
    worker->start();

    std::vector<double> turns;
    int slowPaintTurns = 0;  // of the turns over 16 ms, those that scrolled and painted
    // Of those, the ones in which the list painted twice. Any row's
    // dataChanged, one out of sight too, has the list view (list mode)
    // schedule a layout of every row that ends in a full repaint; a paint that
    // comes first (the bench's own) runs that layout inside itself and is
    // followed by another full one.
    int slowTwoPaints = 0;
    double slowRunMs = 0, slowQueuedMs = 0;
    double longestRepaintMs = 0;
    PaintCounter paints;
    view.viewport()->installEventFilter(&paints);
    // What the window announced while timed: single-row changes, any other
    // change, and rows moved in or out (none expected from progress writes).
    int rowChanges = 0, wideChanges = 0, structural = 0;
    QObject::connect(&window, &QAbstractItemModel::dataChanged, &receiver,
                     [&](const QModelIndex& from, const QModelIndex& to) { ++(from == to ? rowChanges : wideChanges); });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(&window, signal, &receiver, [&] { ++structural; });
    QObject::connect(&window, &QAbstractItemModel::modelReset, &receiver, [&] { ++structural; });
    QObject::connect(&window, &QAbstractItemModel::layoutChanged, &receiver, [&] { ++structural; });
    auto* app = static_cast<BenchApplication*>(QCoreApplication::instance());
    app->longestEventMs = 0;
    app->eventsOver16 = 0;
    app->slowEvents.clear();
    app->timing = true;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {  // down and back up
            const int stepSize = std::max(1, bar->maximum() / 150);
            for (int value = 0; value <= bar->maximum(); value += stepSize) {
                const ThreadTimes before = threadTimes();
                const int paintsBefore = paints.paints;
                QElapsedTimer turn;
                turn.start();
                bar->setValue(pass == 0 ? value : bar->maximum() - value);
                if (state.range(1) == 1) view.viewport()->repaint();
                longestRepaintMs = std::max(longestRepaintMs, msSince(turn));  // the bench's, outside any event
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                turns.push_back(msSince(turn));
                if (turns.back() > 16) {
                    const ThreadTimes after = threadTimes();
                    ++slowPaintTurns;
                    if (paints.paints - paintsBefore > 1) ++slowTwoPaints;
                    slowRunMs += after.runMs - before.runMs;
                    slowQueuedMs += after.queuedMs - before.queuedMs;
                }
                QElapsedTimer idle;
                idle.start();
                while (idle.elapsed() < 10) {  // a frame's rest, with the deliveries it brings
                    QElapsedTimer event;
                    event.start();
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
                    turns.push_back(msSince(event));
                }
            }
        }
    }
    app->timing = false;
    for (const QString& slow : std::as_const(app->slowEvents)) std::fprintf(stderr, "slow: %s\n", qPrintable(slow));
    stop = true;
    worker->wait();
    std::sort(turns.begin(), turns.end());
    state.counters["median_ms"] = turns[turns.size() / 2];
    state.counters["p99_ms"] = turns[turns.size() * 99 / 100];
    state.counters["slowest_ms"] = turns.back();
    state.counters["over_16ms"] = double(std::count_if(turns.begin(), turns.end(), [](double t) { return t > 16; }));
    state.counters["rows"] = window.rowCount();
    state.counters["over_16ms_painting"] = slowPaintTurns;
    state.counters["over_16ms_two_paints"] = slowTwoPaints;
    // Their time on a processor, and runnable without one, per turn.
    state.counters["over_16ms_cpu_ms"] = slowPaintTurns ? slowRunMs / slowPaintTurns : 0;
    state.counters["over_16ms_queued_ms"] = slowPaintTurns ? slowQueuedMs / slowPaintTurns : 0;
    state.counters["longest_event_ms"] = std::max(app->longestEventMs, longestRepaintMs);
    state.counters["events_over_16ms"] = app->eventsOver16;
    state.counters["writes"] = writes.load();
    state.counters["row_changes"] = rowChanges;
    state.counters["wide_changes"] = wideChanges;
    state.counters["structural_changes"] = structural;
    state.counters["turns"] = double(turns.size());
    state.counters["turns_total_ms"] = std::accumulate(turns.begin(), turns.end(), 0.0);
    if (!rereads.empty()) {
        std::sort(rereads.begin(), rereads.end());
        state.counters["reread_median_ms"] = rereads[rereads.size() / 2];
    }
}

}  // namespace

BENCHMARK(BM_WindowFirst50Shown)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BareSqliteFirst50)->Unit(benchmark::kMillisecond)->Iterations(30);
// First argument 1: a worker writes progress 10 times a second; 0: the same
// scroll without it (the list view's own painting, the baseline); 2: the
// worker writes but the window is not told (what the writes alone cost this
// thread). Second argument 1: each scroll step repaints the list at once;
// 0: the step's paint is left to the event loop, as a wheel frame's is, so
// it shares one paint with a row change waiting in the same turn. Third
// argument 1: the plain delegate; 0: the list view's own styled delegate.
BENCHMARK(BM_ScrollWhileWorkerWritesProgress)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Args({1, 1, 1})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1})
    ->Args({0, 0, 1})
    ->Args({1, 1, 0})
    ->Args({0, 1, 0})
    ->Args({2, 1, 0})
    ->Args({1, 0, 0})
    ->Args({0, 0, 0});

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
