// Acting on messages in a 10,000-message conversation on a real file: the
// message menu from opening to painted over the list, and a search from the
// keystroke that runs it to the newest match highlighted and painted in
// view, against the bare search query on the same file. Each repeat's wall
// time and the longest UI-thread turn are reported as medians and maxima.
// Run under Xvfb (xvfb-run). Aim: no frame over 16 ms.
#include "app/core/user_session.h"
#include "app/features/chat/models/conversation_entries_model.h"
#include "app/features/chat/models/conversation_search.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/message_menu.h"

#include "base/sqlite/transaction.h"
#include "base/workers/worker_pool.h"
#include "bench/ui_turn_timer.h"
#include "chat/database/chat_database.h"
#include "chat/database/message_queries.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/messaging_service_registry.h"
#include "chat/state/paginated_messages_notifier.h"
#include "chat/state/pending_messages.h"
#include "chat/state/screen_wake_lock.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvo;
using namespace orvo::chat;

namespace {

constexpr int kMessages = 10'000;
// Samples per benchmark: each runs a single iteration and repeats inside it, so the medians are
// taken over 40 values.
constexpr int kRepeats = 40;
const QString kChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kMe = QStringLiteral("cccccccc-0000-4000-8000-00000000000a");
const QString kThem = QStringLiteral("cccccccc-0000-4000-8000-00000000000b");

// Every 25th message names an invoice; every 7th is a document with a file name.
struct SearchFile {
    // Declared before the database, so it is destroyed after it: the file is closed before its
    // folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<ChatDatabase> db = std::make_unique<ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));

    // Waits for the write to finish, so whoever gets the object finds the whole conversation in
    // the file.
    SearchFile()
    {
        db->run([](ChatDatabaseBase& base) {
              sql::Transaction write(base.connection());
              for (int n = 0; n < kMessages; ++n) {
                  // The document test wins over the invoice one: message 175 divides by both 7 and
                  // 25 and becomes a document without invoice text.
                  const bool document = n % 7 == 0;
                  // The number padded to 12 digits ends the id, so 42 gives ...000000000042. Odd
                  // messages are the user's own, even ones the other person's, and every fifth
                  // carries a reaction.
                  auto m = MessagesCompanion::insert(
                      QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')), kChat,
                      n % 2 ? kMe : kThem, document ? QStringLiteral("document") : QStringLiteral("text"),
                      QStringLiteral("read"), n % 5 ? QStringLiteral("{}") : QStringLiteral("{\"👍\":[\"%1\"]}").arg(kMe),
                      QStringLiteral("[]"), QStringLiteral("[]"));
                  m.sequenceNumber = n + 1;
                  // A document has a file name and no content, so a search can find it by that
                  // name alone.
                  if (document) m.originalFilename = QStringLiteral("report-%1.pdf").arg(n);
                  else m.content = n % 25 ? QStringLiteral("Delivery note %1 for the spring order").arg(n)
                                          : QStringLiteral("Invoice INV-%1 is attached, المبلغ مدفوع").arg(n);
                  // Ten minutes apart and rising with the sequence number, so both orders agree;
                  // the conversation spans about 69 days.
                  m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'760'000'000 + n * 600, true);
                  base.messages().insert(m);
              }
              write.commit();
          }).waitForFinished();
    }
};

// Built on the first call and shared by all the benchmarks; main makes that call before any of
// them runs.
SearchFile& searchFile()
{
    static SearchFile file;
    return file;
}

// Does nothing, so the view state can be built without touching the machine's real screen
// settings.
class NoWakeLock final : public ScreenWakeLock {
public:
    void enable() override {}
    void disable() override {}
};

// Takes copies because it sorts them. The median is the upper middle value: of 40 samples, the
// 21st smallest. Empty lists give 0 instead of reading past the end.
void report(benchmark::State& state, std::vector<double> ms, std::vector<double> turns, const char* what)
{
    std::sort(ms.begin(), ms.end());
    std::sort(turns.begin(), turns.end());
    const std::string p(what);
    state.counters[p + "_median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters[p + "_max_ms"] = ms.empty() ? 0 : ms.back();
    state.counters[p + "_longest_turn_ms"] = turns.empty() ? 0 : turns.back();
    state.counters[p + "_turns_over_16ms"] =
        double(std::count_if(turns.begin(), turns.end(), [](double t) { return t > 16; }));
}

// The conversation open in a window, its first page laid out.
struct OpenConversation {
    // The order of the members matters: the view state is built from the registry and the wake
    // lock, so both come before it and are destroyed after it.
    MessagingServiceRegistry messaging;
    NoWakeLock wakeLock;
    ChatViewState viewState{{*searchFile().db, messaging, wakeLock}};
    std::shared_ptr<PendingMessages> pending = viewState.pendingMessages();
    ConversationEntriesModel model;
    QWidget window;
    // Owned by the window as its child, so it is not deleted here. The window is declared after
    // the model and goes first, taking the view with it while the model still exists.
    ConversationListView* view = new ConversationListView(&window);
    PaginatedMessagesNotifier* notifier = nullptr;

    OpenConversation()
    {
        window.resize(420, 800);
        view->setGeometry(window.rect());
        model.setUserId(kMe);
        notifier = &viewState.paginatedMessages(kChat);
        model.setSources(notifier, pending.get(), kChat, std::nullopt);
        view->setModel(&model);
        window.show();
        // The whole conversation in the list first, so its loading is not timed here.
        while (model.rowCount() < kMessages) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Scrolling and painting once here keeps the first paint of these bubbles out of the
        // figures.
        view->scrollToBottom();
        view->viewport()->repaint();
    }
    // The model lets go of the notifier before that is disposed, so it is never attached to a
    // disposed source.
    ~OpenConversation()
    {
        model.detach();
        notifier->dispose();
    }
};

// Each repeat gives one wall time and two turns: opening with painting, then the events left over
// afterwards.
void BM_MenuOpenedToPainted(benchmark::State& state)
{
    OpenConversation open;
    std::vector<double> ms, turns;
    for (auto _ : state) {
        for (int i = 0; i < kRepeats; ++i) {
            // Goes round the first ten entries, so each is used four times in 40 repeats. The id
            // and the bubble's place are looked up before the timer starts.
            const QString id = open.model.entry(i % 10).newest().id;
            const QRectF bubble = open.view->bubbleRectOf(id);
            bench::UiTurnTimer t;
            MessageMenu::open(&open.window, {QStringLiteral("Delivery note"), false, false},
                              MessageMenuActions{.reply = [] {}, .forward = [] {}, .info = {}, .select = [] {}},
                              bubble, bubble.center().toPoint(), &open.window);
            // repaint() paints before it returns, whereas update() would only queue a paint and
            // the time below would miss it.
            open.window.repaint();
            ms.push_back(t.wallMs());
            turns.push_back(ms.back());
            MessageMenu::dismiss();
            // Times what the opening and the dismissal left in the event queue, so work put off to
            // a later turn still counts towards the longest one.
            bench::UiTurnTimer rest;
            QCoreApplication::processEvents();
            turns.push_back(rest.wallMs());
        }
    }
    report(state, ms, turns, "menu");
}

// The search reports through two signals: changed hands the query and its matches to the view for
// highlighting, matchChosen brings the chosen match into view and paints it. The loop below
// processes events until the second has come.
void BM_SearchKeystrokeToHighlight(benchmark::State& state)
{
    OpenConversation open;
    MessageQueries queries(*searchFile().db);
    // The search calls back into queries by reference, so queries is declared first and outlives
    // it.
    ConversationSearch search([&](const QString& text, const QString& chat) { return queries.searchMessages(text, chat); });
    search.setChatId(kChat);
    search.enter();
    bool painted = false;
    QObject::connect(&search, &ConversationSearch::changed, [&] {
        // Works on a copy of the current options, so the ones unrelated to the search keep their
        // values.
        BubbleOptions options = open.view->options();
        options.searchQuery = search.executedQuery();
        options.searchIds = search.resultIds();
        open.view->setOptions(std::move(options));
    });
    QObject::connect(&search, &ConversationSearch::matchChosen, [&](const QString& id) {
        const int row = open.model.rowOfMessage(id);
        // A row below 0 means the message is not in the list; the view then stays where it is but
        // is still painted, and the repeat ends.
        if (row >= 0) open.view->scrollToRow(row);
        open.view->viewport()->repaint();
        painted = true;
    });
    // Each text must find at least one message: without a chosen match painted stays false and the
    // loop below would not end.
    const QStringList queriesTyped{"invoice", "INV-9", "report-70", "spring order", "مدفوع"};
    std::vector<double> ms, turns;
    for (auto _ : state) {
        for (int i = 0; i < kRepeats; ++i) {
            painted = false;
            bench::UiTurnTimer t;
            bench::UiTurnTimer turn;
            // Even repeats add a space. With five texts the parity flips each time round, so
            // repeat 0 runs "invoice " and repeat 5 "invoice": a text never comes back in the form
            // it last had.
            search.searchNow(queriesTyped[i % queriesTyped.size()] + (i % 2 ? QString() : QStringLiteral(" ")));
            turns.push_back(turn.wallMs());
            while (!painted) {
                // Each pass is timed by itself, so one long pass shows up as a long turn instead
                // of vanishing in the total.
                turn.restart();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                turns.push_back(turn.wallMs());
            }
            ms.push_back(t.wallMs());
        }
    }
    report(state, ms, turns, "search");
    // Belongs to the last repeat: 39 % 5 = 4, the Arabic text, which stands in the invoice
    // messages.
    state.counters["matches_last"] = double(search.results().size());
}

// The lower bound for the search above: the same texts and file, but result() blocks until the
// query is done and nothing is drawn. It has no turns to report, so those counters show 0.
void BM_BareSearchQuery(benchmark::State& state)
{
    MessageQueries queries(*searchFile().db);
    const QStringList queriesTyped{"invoice", "INV-9", "report-70", "spring order", "مدفوع"};
    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < kRepeats; ++i) {
            bench::UiTurnTimer t;
            benchmark::DoNotOptimize(queries.searchMessages(queriesTyped[i % queriesTyped.size()], kChat).result());
            ms.push_back(t.wallMs());
        }
    }
    report(state, ms, {}, "query");
}

}  // namespace

// One iteration is enough, as the repeats are inside; the library's own time covers all 40
// together, and the counters hold the figures per repeat.
BENCHMARK(BM_MenuOpenedToPainted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchKeystrokeToHighlight)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareSearchQuery)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    orvo::UserSession::begin(QStringLiteral("bench"));  // its warm-up waits for a signed-in user
    MessageBubbleLayout::warmUp();
    // Waits for the warm-up's jobs, so they neither compete with the benchmarks for the processor
    // nor get measured.
    orvo::workerPool()->waitForDone();
    searchFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
