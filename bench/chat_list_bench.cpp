// The chat list over 2,000 chats (100 of them groups), 20,000 users and
// 200,000 messages on a real file: the open until the rows in sight are
// painted with their users, then wheeled to the end, a frame a wheel step;
// a filter keystroke; and the message search from the typed text to its
// painted hits. Against a bare QListView of the 2,000 names and the bare
// search query. Run under Xvfb (xvfb-run). Aim: no UI-thread turn over 16 ms,
// the start-up warm-up's own turns included.
#include "app/core/user_session.h"
#include "app/features/chat/models/chat_list_model.h"
#include "app/features/chat/pages/chat_list_screen.h"
#include "app/widgets/idle_warm_up.h"

#include "base/sqlite/transaction.h"
#include "bench/ui_turn_timer.h"
#include "chat/database/chat_database.h"
#include "chat/database/message_queries.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/messaging_service_registry.h"
#include "chat/state/screen_wake_lock.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvo;
using namespace orvo::chat;

namespace {

constexpr int kChats = 2'000;
constexpr int kGroups = 100;
constexpr int kUsers = 20'000;
constexpr int kMessagesPerChat = 100;
// The signed-in user as the list screen sees it, and the sender of every message with an odd
// number.
const QString kMe = QStringLiteral("cccccccc-0000-4000-8000-00000000000a");
double warmUpLongestTurnMs = 0;  // the start-up warm-up's UI-thread turns

QString chatId(int n) { return QStringLiteral("aaaaaaaa-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }
QString userId(int n) { return QStringLiteral("bbbbbbbb-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }
// Chat 12 and message 3 give 00000000-0012-4000-8000-000000000003. The chat part is four digits
// wide, so ids keep their shape up to chat 9,999.
QString messageId(int c, int m) { return QStringLiteral("00000000-%1-4000-8000-%2").arg(c, 4, 10, QLatin1Char('0')).arg(m, 12, 10, QLatin1Char('0')); }

// The database all the benchmarks share, filled on construction. The directory is declared before
// the database, so on destruction the database closes first and its folder is removed afterwards.
struct ListFile {
    QTemporaryDir dir;
    std::unique_ptr<ChatDatabase> db = std::make_unique<ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
    QStringList names;

    ListFile()
    {
        db->run([](ChatDatabaseBase& base) {
              // One transaction around all 222,000 inserts; without it SQLite would commit each
              // row by itself, which takes far longer.
              sql::Transaction write(base.connection());
              for (int u = 0; u < kUsers; ++u)
                  base.users().insert(UsersCompanion::insert(userId(u), QStringLiteral("user%1").arg(u),
                                                             QStringLiteral("Person %1").arg(u), QStringLiteral("system")));
              const qint64 now = QDateTime::currentSecsSinceEpoch();
              for (int c = 0; c < kChats; ++c) {
                  const bool group = c < kGroups;
                  auto chat = ChatsCompanion::insert(chatId(c), group ? QStringLiteral("group") : QStringLiteral("direct"),
                                                     QStringLiteral("[]"), QStringLiteral("{}"), QStringLiteral("[]"),
                                                     QStringLiteral("{}"));
                  // Only groups store a name here. A direct chat points to user c * 7, and as
                  // 1,999 * 7 = 13,993 is below 20,000, no two direct chats share a person.
                  if (group) chat.name = std::optional<QString>(QStringLiteral("Team %1").arg(c));
                  else chat.participantId = std::optional<QString>(userId(c * 7 % kUsers));
                  chat.lastMessageText = std::optional<QString>(QStringLiteral("The order %1 is on its way").arg(c));
                  // Each chat is 97 seconds older than the one before, so the order by last
                  // message is the order of the numbers.
                  chat.lastMessageAt = std::optional<sql::DateTime>(sql::DateTime::fromSecsSinceEpoch(now - c * 97, true));
                  chat.unreadCount = c % 5;
                  base.chats().insert(chat);
                  for (int m = 0; m < kMessagesPerChat; ++m) {
                      auto row = MessagesCompanion::insert(messageId(c, m), chatId(c), m % 2 ? kMe : userId(c * 7 % kUsers),
                                                           QStringLiteral("text"), QStringLiteral("read"), QStringLiteral("{}"),
                                                           QStringLiteral("[]"), QStringLiteral("[]"));
                      // Only the 100 messages of chat 1234 contain the words "order 1234", which
                      // both search benchmarks look for.
                      row.content = QStringLiteral("Message %1 about order %2 and its delivery").arg(m).arg(c);
                      row.sequenceNumber = m + 1;
                      row.createdAt = sql::DateTime::fromSecsSinceEpoch(now - c * 97 - m * 60, true);
                      base.messages().insert(row);
                  }
              }
              write.commit();
          }).waitForFinished();
        // Repeats the naming rule used for the rows above, so the bare list shows the same 2,000
        // names. Change the two together.
        for (int c = 0; c < kChats; ++c) names << (c < kGroups ? QStringLiteral("Team %1").arg(c) : QStringLiteral("Person %1").arg(c * 7 % kUsers));
    }
};

ListFile& listFile()
{
    // Built by the first benchmark that asks, before its timed loop begins, and reused by the
    // later ones.
    static ListFile file;
    return file;
}

// Satisfies ChatViewState, which takes a wake lock, without touching the real screen.
class BenchWakeLock final : public ScreenWakeLock {
public:
    void enable() override {}
    void disable() override {}
};

double at(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::size_t(q * double(v.size() - 1))];
}

// One wheel step and its repaint; then the rest of the turn (answers arriving).
double wheelFrame(QAbstractItemView& view, std::vector<double>& turns)
{
    bench::UiTurnTimer frame;
    // One notch down, -120 in wheel units. It is sent straight to the viewport, so scrolling
    // happens within the call and not at some later event turn.
    QWheelEvent wheel(QPointF(200, 300), view.mapToGlobal(QPointF(200, 300)), QPoint(0, -240), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    // repaint draws at once, where update would only queue the drawing and leave it out of the
    // frame's time.
    view.viewport()->repaint();
    const double ms = frame.wallMs();
    bench::UiTurnTimer turn;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    turns.push_back(turn.wallMs());
    return ms;
}

bool rowsInSightLoaded(ChatListScreen& screen)
{
    QListView& view = screen.view();
    // No index is found at the bottom edge when the rows do not fill the view; the model's last
    // row then counts as the last in sight. The check starts at row 0, so it holds for a list that
    // is scrolled to the top.
    const QModelIndex bottom = view.indexAt(QPoint(1, view.viewport()->height() - 1));
    const int last = bottom.isValid() ? bottom.row() : screen.model().rowCount() - 1;
    // An empty model means the chats have not arrived yet, so the caller goes on waiting instead
    // of taking an empty list for a finished one.
    if (screen.model().rowCount() == 0) return false;
    for (int r = 0; r <= last; ++r)
        if (screen.model().kindAt(r) == ChatListModel::Kind::loading) return false;
    return true;
}

void BM_ChatListOpenScrollFilterSearch(benchmark::State& state)
{
    ListFile& file = listFile();
    for (auto _ : state) {
        // These come before the screen so that they outlive it: the screen is given a stream from
        // viewState, which in turn is built on the registry and the wake lock.
        MessagingServiceRegistry messaging;
        BenchWakeLock wakeLock;
        ChatViewState viewState({*file.db, messaging, wakeLock});
        std::vector<double> turns, frames, keys;
        // Runs from before the screen is constructed until the rows in sight are loaded and
        // painted, so the two figures taken from it include each other.
        bench::UiTurnTimer open;
        ChatListScreen screen(ChatListScreen::Mode::standalone, *file.db, viewState.chatsStream(), kMe);
        screen.resize(450, 800);
        screen.show();
        // The turn of the click that opens the page: built, laid out, shown.
        state.counters["build_and_show_ms"] = open.wallMs();
        while (!rowsInSightLoaded(screen)) {
            bench::UiTurnTimer turn;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Painted within each timed turn, so the longest turn covers both the handling of
            // answers and the drawing they cause.
            screen.view().viewport()->repaint();
            turns.push_back(turn.wallMs());
        }
        state.counters["first_paint_ms"] = open.wallMs();
        state.counters["warm_up_longest_turn_ms"] = warmUpLongestTurnMs;
        state.counters["open_longest_turn_ms"] = turns.empty() ? 0 : *std::max_element(turns.begin(), turns.end());
        // Emptied so that the turns of the opening do not count among those that wheelFrame adds
        // next.
        turns.clear();
        QScrollBar* bar = screen.view().verticalScrollBar();
        while (bar->value() < bar->maximum()) frames.push_back(wheelFrame(screen.view(), turns));
        state.counters["frame_median_ms"] = at(frames, 0.5);
        state.counters["frame_max_ms"] = at(frames, 1.0);
        state.counters["frames"] = double(frames.size());
        state.counters["frames_over_16ms"] = double(std::count_if(frames.begin(), frames.end(), [](double t) { return t > 16; }));
        state.counters["wheel_turn_max_ms"] = at(turns, 1.0);
        state.counters["user_reads"] = screen.userReads();
        // Back to the top, so that filtering starts from the same position as a freshly opened
        // list.
        bar->setValue(0);

        // A filter keystroke: the names filtered and the list painted.
        const QString typed = QStringLiteral("person 12");
        // Types the text as nine growing prefixes, "p", "pe" and so on. Only what setText triggers
        // directly and the repaint are timed; work left to the event loop runs after the time is
        // taken.
        for (int i = 1; i <= typed.size(); ++i) {
            bench::UiTurnTimer key;
            screen.searchField().setText(typed.left(i));
            screen.view().viewport()->repaint();
            keys.push_back(key.wallMs());
            QCoreApplication::processEvents();
        }
        state.counters["keystroke_median_ms"] = at(keys, 0.5);
        state.counters["keystroke_max_ms"] = at(keys, 1.0);

        // The message search: from the debounce's end to its painted hits.
        screen.searchField().clear();
        QCoreApplication::processEvents();
        // Set up before the text is entered, so the signal cannot be missed, and after the
        // clearing has been processed.
        QSignalSpy settled(&screen, &ChatListScreen::searchSettled);
        screen.searchField().setText(QStringLiteral("order 1234"));
        // Sits out all but the last 20 ms of the delay, so the polling loop is already timing its
        // turns when the search begins.
        QTest::qWait(ChatListScreen::searchDelayMs - 20);
        turns.clear();
        bench::UiTurnTimer search;
        while (settled.isEmpty()) {
            bench::UiTurnTimer turn;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            turns.push_back(turn.wallMs());
        }
        // The signal alone does not put the hits on the screen, so they are drawn before the time
        // is read.
        screen.view().viewport()->repaint();
        state.counters["search_to_painted_ms"] = search.wallMs() + 20;
        state.counters["search_longest_turn_ms"] = at(turns, 1.0);
        state.counters["search_rows"] = screen.model().rowCount();
    }
}

void BM_BareNamesListView(benchmark::State& state)
{
    ListFile& file = listFile();
    for (auto _ : state) {
        std::vector<double> frames, turns;
        bench::UiTurnTimer open;
        QStringListModel model(file.names);
        QListView view;
        // Makes the scroll bar count pixels; by items, its range would count rows and a wheel step
        // would cover another distance.
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setModel(&model);
        view.resize(450, 800);
        view.show();
        view.viewport()->repaint();
        state.counters["first_paint_ms"] = open.wallMs();
        QScrollBar* bar = view.verticalScrollBar();
        while (bar->value() < bar->maximum()) frames.push_back(wheelFrame(view, turns));
        state.counters["frame_median_ms"] = at(frames, 0.5);
        state.counters["frame_max_ms"] = at(frames, 1.0);
        state.counters["frames"] = double(frames.size());
    }
}

void BM_BareSearchQuery(benchmark::State& state)
{
    ListFile& file = listFile();
    MessageQueries messages(*file.db);
    std::vector<double> runs;
    for (auto _ : state) {
        bench::UiTurnTimer query;
        // result() blocks until the query has finished, so the time covers the whole trip and no
        // event loop is needed.
        benchmark::DoNotOptimize(messages.searchMessages(QStringLiteral("order 1234")).result().size());
        runs.push_back(query.wallMs());
    }
    state.counters["query_median_ms"] = at(runs, 0.5);
}

}  // namespace

// One iteration for each repetition, because the counters are overwritten on every pass; the five
// repetitions show the spread.
BENCHMARK(BM_ChatListOpenScrollFilterSearch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_BareNamesListView)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_BareSearchQuery)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program's main window is up before any page opens; its first text
    // also connects Qt's accessibility bridge to the session bus, a blocking
    // wait of tens of milliseconds that would otherwise land in the first open.
    QLabel mainWindow(QStringLiteral("Orvo"));
    mainWindow.show();
    if (!QTest::qWaitForWindowExposed(&mainWindow)) return 1;
    // As the program does at start-up, in the idle turns before a page opens.
    orvo::UserSession::begin(QStringLiteral("bench"));  // its warm-up waits for a signed-in user
    ChatListScreen::warmUp();
    // The warm-up proceeds in event turns, so they are run here until it is done. Otherwise its
    // remaining work would fall into the first measured open.
    while (!IdleWarmUp::isDone()) {
        bench::UiTurnTimer turn;
        QCoreApplication::processEvents();
        warmUpLongestTurnMs = std::max(warmUpLongestTurnMs, turn.wallMs());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
