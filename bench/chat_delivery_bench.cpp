// A text's way from alice's Enter to the frame in which bob's open
// conversation first paints it, through the backend stand-in on loopback,
// two users in two processes under one X server (Xvfb): bob is this process,
// alice a copy of it started with --alice. Each side runs the real chat
// session and the real conversation screen; alice's texts go in through a
// Return key event on the composer's field (its own send path), bob's moment
// is the end of the list viewport's paint that first draws the row. Every
// moment is read on CLOCK_MONOTONIC (one machine, so they compare): alice's
// Enter, the stand-in's insert read and committed and its realtime frame to
// bob (ORVO_STANDIN_TIMING_LOG), bob's handler taking the frame, the stored
// row, the model's row and the paint. 200 texts one every 80 ms, then 200 as
// fast as Enter can be pressed (one a turn); counters give median and p99 of
// Enter to paint against the stand-in's own commit to frame for the same
// inserts (aim: median under 250 ms, p99 under 1 s), and the medians between.
// Runs against a stand-in on the test cluster (ORVO_TEST_PG_*), under
// xvfb-run -a -s "-screen 0 1280x1024x24".
#include "app/features/chat/chat_registration.h"
#include "app/features/chat/next_voice_provider.h"
#include "app/services/backend/chat_startup.h"
#include "app/features/chat/models/conversation_entries_model.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/widgets/composer.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/pages/page_registry.h"
#include "app/widgets/bidi_text_field.h"
#include "bench/monotonic_clock.h"
#include "bench/standin_timing_log.h"
#include "bench/wait_until.h"
#include "backend/client/backend_session.h"
#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/badge_service.h"
#include "chat/services/chat_sending.h"
#include "chat/state/chat_navigation_service.h"
#include "chat/state/provider_memory_manager.h"
#include "chat/voice/voice_message_manager.h"
#include "chat/services/chat_session.h"
#include "chat/services/database_service.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/orvo_messaging_service.h"
#include "tests/backend/standin_process.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/chat/support/peer_command_loop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using orvo::test::StandinProcess;

constexpr int kMessages = 200;
constexpr int kPaceMs = 80;
constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 1000;

using orvo::bench::monotonicNs;
using orvo::bench::printStandinWork;
using orvo::bench::readStandinLog;
using orvo::bench::StandinLog;
using orvo::bench::StandinMoments;

// A real event loop, as the program's UI thread runs one; every moment is
// taken where it happens, so the checks' own pace (20 ms apart, not to take
// the thread) does not enter the figures.
bool loopUntil(const std::function<bool()>& done, int ms) { return orvo::bench::waitUntil(done, ms, 20); }

template <typename T>
std::optional<T> await(QFuture<T> future)
{
    if (!loopUntil([&] { return future.isFinished(); }, 60000)) return std::nullopt;
    try {
        return future.result();
    } catch (...) {
        return std::nullopt;
    }
}

// One user's chat in this process, signed in to the stand-in and started as
// the program starts it.
struct ChatUser {
    orvo::test::DeviceStore sessionStore;
    orvo::test::DeviceStore keys;
    QNetworkAccessManager network;
    std::unique_ptr<orvo::backend::BackendSession> backend;
    std::shared_ptr<orvo::chat::ChatDatabase> database;
    std::unique_ptr<orvo::chat::OrvoMessagingService> messaging;

    bool start(const QString& url, const QByteArray& anonKey, const QString& email, const QString& password,
               const QString& chatFile)
    {
        backend = std::make_unique<orvo::backend::BackendSession>(orvo::backend::BackendConfig{QUrl(url), anonKey},
                                                                  sessionStore, &network);
        std::optional<std::optional<orvo::backend::BackendError>> signedIn;
        backend->signInWithPassword(email, password, nullptr, [&](const auto& error) { signedIn = error; });
        if (!loopUntil([&] { return signedIn.has_value(); }, 30000) || signedIn->has_value()) return false;
        database = std::make_shared<orvo::chat::ChatDatabase>(chatFile);
        auto setup = [this] {
            orvo::chat::ChatSessionSetup s;
            s.backend = backend.get();
            s.database = database;
            s.keyStore = &keys;
            s.groupKeySalt = QStringLiteral("delivery-bench-slt");
            return s;
        };
        messaging = std::make_unique<orvo::chat::OrvoMessagingService>(
            *backend, orvo::chat::MessagingEnvironment{url, QString::fromUtf8(anonKey)}, setup);
        QFuture<void> initialized = messaging->initialize();
        return loopUntil([&] { return initialized.isFinished(); }, 60000) && !initialized.isCanceled() &&
               orvo::chat::ChatSession::current();
    }
    ~ChatUser()
    {
        if (!messaging) return;
        QFuture<void> ended = messaging->dispose();
        loopUntil([&] { return ended.isFinished(); }, 15000);
    }
};

// The program's conversation screen over the running session, shown as a window of its own.
orvo::ChatScreen* openScreen(const QString& chatId, const QString& otherUserId, const QString& name, int x)
{
    auto* screen = qobject_cast<orvo::ChatScreen*>(orvo::PageRegistry::open(
        orvo::routes::chat, orvo::routes::ChatArgs{.chatId = chatId, .otherUserId = otherUserId, .chatName = name}));
    if (!screen) return nullptr;
    bool ready = false;
    QObject::connect(screen, &orvo::ChatScreen::initialized, screen, [&ready] { ready = true; });
    screen->resize(kScreenWidth, kScreenHeight);
    screen->move(x, 0);
    screen->show();
    if (!loopUntil([&] { return ready; }, 30000)) {
        delete screen;
        return nullptr;
    }
    return screen;
}

// Alice's side: "enter <count> <gap-ms> <tag>" types "<tag> <i>" into the
// composer and sends it with Return, one every gap (0: one a turn), and
// answers "ok" with each Enter's moment.
struct EnterRun {
    int count = 0;
    int gapMs = 0;
    QString tag;
    QElapsedTimer clock;
    QStringList moments;
};

void pressNext(const std::shared_ptr<EnterRun>& run, orvo::ChatScreen* screen)
{
    orvo::BidiTextField& field = screen->composer().field();
    field.setPlainText(QStringLiteral("%1 %2").arg(run->tag).arg(run->moments.size()));
    run->moments.append(QString::number(monotonicNs()));
    QTest::keyClick(&field, Qt::Key_Return);
    if (run->moments.size() == run->count)
        return orvo::test::peerReply(QStringLiteral("ok ") + run->moments.join(QLatin1Char(' ')));
    const qint64 due = qint64(run->gapMs) * run->moments.size() - run->clock.elapsed();
    QTimer::singleShot(int(std::max<qint64>(0, due)), Qt::PreciseTimer, screen, [run, screen] { pressNext(run, screen); });
}

int runAlice(QApplication& app, const QStringList& args)
{
    // --alice url anon-key email password chat-file bob-id
    if (args.size() != 8) return orvo::test::peerReply(QStringLiteral("error usage")), 2;
    ChatUser alice;
    if (!alice.start(args[2], args[3].toUtf8(), args[4], args[5], args[6]))
        return orvo::test::peerReply(QStringLiteral("error alice's chat did not start")), 1;
    const auto session = orvo::chat::ChatSession::current();
    const std::optional<orvo::chat::Chat> chat = await(session->sending()->data().getOrCreateDirectChat(args[7]));
    if (!chat) return orvo::test::peerReply(QStringLiteral("error no chat with bob")), 1;
    orvo::ChatScreen* screen = openScreen(chat->id, args[7], QStringLiteral("Bob"), kScreenWidth + 20);
    if (!screen) return orvo::test::peerReply(QStringLiteral("error alice's screen did not open")), 1;
    orvo::test::peerReply(QStringLiteral("ready ") + chat->id);
    const int ended = orvo::test::runPeerCommands(app, [screen](const QStringList& words) {
        if (words.size() != 4 || words[0] != QLatin1String("enter"))
            return orvo::test::peerReply(QStringLiteral("error unknown command"));
        auto run = std::make_shared<EnterRun>();
        run->count = words[1].toInt();
        run->gapMs = words[2].toInt();
        run->tag = words[3];
        run->clock.start();
        pressNext(run, screen);
    });
    delete screen;
    return ended;
}

// Bob's moments of each text, by its index; 0 where not seen.
struct Seen {
    qint64 handled = 0;  // the handler took the frame (its decryption began)
    qint64 stored = 0;
    qint64 row = 0;
    qint64 painted = 0;
    QString id;
};

// What bob's chat log says about a message id, with its moment; read from
// the "orvo_chat" category on whichever thread logs.
struct ChatLogMoments {
    QMutex mutex;
    QHash<QString, qint64> handled;
    QHash<QString, qint64> stored;
};
ChatLogMoments* chatLog = nullptr;
QtMessageHandler previousHandler = nullptr;

void noteChatLine(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    static const QString decrypting = QStringLiteral("DECRYPTION: Incoming message ");
    static const QString saved = QStringLiteral("Message saved to DB: ");
    if (chatLog && context.category && qstrcmp(context.category, "orvo_chat") == 0) {
        const qint64 now = monotonicNs();
        QMutexLocker lock(&chatLog->mutex);
        // The first attempt's moment; a retry keeps it.
        const auto first = [now](QHash<QString, qint64>& moments, const QString& id) {
            if (!moments.contains(id)) moments.insert(id, now);
        };
        if (const qsizetype at = text.indexOf(decrypting); at >= 0)
            first(chatLog->handled, text.mid(at + decrypting.size()).section(QLatin1Char(' '), 0, 0));
        else if (const qsizetype at = text.indexOf(saved); at >= 0)
            first(chatLog->stored, text.mid(at + saved.size()).trimmed());
    }
    // The chat's own chatter stays off the benchmark's console.
    if (type != QtDebugMsg && type != QtInfoMsg && previousHandler) previousHandler(type, context, text);
}

// Notes, after each paint of bob's list, the texts of the rows it drew, and
// the model's new rows as they come.
class PaintWatch final : public QObject {
public:
    PaintWatch(orvo::ChatScreen& screen, std::function<void(const orvo::ConversationEntry&, bool painted)> note)
        : list_(screen.list()), note_(std::move(note))
    {
        list_.viewport()->installEventFilter(this);
        orvo::ConversationEntriesModel& model = screen.entries();
        connect(&model, &QAbstractItemModel::rowsInserted, this, [this, &model](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row) note_(model.entry(row), false);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || inside_) return false;
        // The paint runs now, inside this filter, so its end can be read.
        inside_ = true;
        QCoreApplication::sendEvent(watched, event);
        inside_ = false;
        const auto [first, last] = list_.paintedRows();
        if (first >= 0 && list_.model())
            for (int row = first; row <= last && row < list_.model()->entryCount(); ++row) note_(list_.model()->entry(row), true);
        return true;
    }

private:
    orvo::ConversationListView& list_;
    std::function<void(const orvo::ConversationEntry&, bool)> note_;
    bool inside_ = false;
};

double percentile(std::vector<double> values, double q)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::size_t(std::max(0.0, std::ceil(q * double(values.size())) - 1));
    return values[std::min(at, values.size() - 1)];
}

// Bob's side: the stand-in, both users, alice's process and bob's open conversation, made once.
class DeliveryRig {
public:
    static DeliveryRig* get(QString* error)
    {
        if (!rig) {
            rig = new DeliveryRig;
            if (!rig->setUp(error)) {
                release();
                return nullptr;
            }
        }
        return rig;
    }
    static void release()
    {
        delete rig;
        rig = nullptr;
    }

    // 200 texts at `gapMs` apart (0: one a turn); false with the reason when some never painted.
    bool runCase(benchmark::State& state, int gapMs, const QString& tag, QString* error);

private:
    DeliveryRig() = default;
    ~DeliveryRig()
    {
        watch_.reset();
        delete screen_;
        alice_.closeWriteChannel();
        if (!alice_.waitForFinished(15000)) alice_.kill();
        alice_.waitForFinished(5000);
        chatLog = nullptr;
    }
    bool setUp(QString* error);
    // The end of alice's error output (and whether she still runs), for a failure's reason.
    [[nodiscard]] QString aliceTail()
    {
        QFile file(dir_.filePath(QStringLiteral("alice.err")));
        const QByteArray all = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The whole end of her console goes to ours: a sanitizer's report is longer than an error line.
        std::fprintf(stderr, "--- alice's console, last part ---\n%s\n---\n", all.right(20000).constData());
        const QString tail = QString::fromUtf8(all.right(1500));
        if (alice_.state() != QProcess::NotRunning) return QLatin1Char(' ') + tail;
        return QStringLiteral(" (alice %1 with %2) ")
                   .arg(alice_.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("ended"))
                   .arg(alice_.exitCode()) +
               tail;
    }
    // alice's next answer line ("ready ...", "ok ...", "error ..."), empty after the guard time.
    QString aliceAnswer(int guardMs);
    void expect(const QString& tag, int count);
    void note(const orvo::ConversationEntry& entry, bool painted);

    static inline DeliveryRig* rig = nullptr;
    QTemporaryDir dir_;
    StandinProcess server_;
    StandinProcess::User aliceUser_;
    StandinProcess::User bobUser_;
    ChatUser bob_;
    QProcess alice_;
    qint64 aliceRead_ = 0;
    QString conversation_;
    orvo::ChatScreen* screen_ = nullptr;
    std::unique_ptr<PaintWatch> watch_;
    ChatLogMoments log_;
    QHash<QString, int> indexOfText_;
    std::vector<Seen> seen_;
};

QString DeliveryRig::aliceAnswer(int guardMs)
{
    // Alice's console goes to a file (her chat logs there too), read beside the loop.
    QFile file(dir_.filePath(QStringLiteral("alice.out")));
    QString answer;
    loopUntil(
        [&] {
            if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) return alice_.state() == QProcess::NotRunning;
            file.seek(aliceRead_);
            while (file.canReadLine() || !file.atEnd()) {
                const QByteArray line = file.readLine();
                if (!line.endsWith('\n')) break;
                aliceRead_ += line.size();
                const QString text = QString::fromUtf8(line).trimmed();
                if (text.startsWith(QLatin1String("ready")) || text.startsWith(QLatin1String("ok")) ||
                    text.startsWith(QLatin1String("error"))) {
                    answer = text;
                    return true;
                }
            }
            return alice_.state() == QProcess::NotRunning;
        },
        guardMs);
    return answer;
}

bool DeliveryRig::setUp(QString* error)
{
    // A log named by the caller is kept; otherwise it goes with the run's folder.
    if (qEnvironmentVariableIsEmpty("ORVO_STANDIN_TIMING_LOG"))
        qputenv("ORVO_STANDIN_TIMING_LOG", dir_.filePath(QStringLiteral("standin-timing.log")).toUtf8());
    if (!server_.start({}, error)) return false;
    aliceUser_ = server_.createUser(QStringLiteral("alice"));
    bobUser_ = server_.createUser(QStringLiteral("bob"));
    chatLog = &log_;
    if (!bob_.start(server_.url(), server_.anonKey(), bobUser_.email, bobUser_.password, dir_.filePath(QStringLiteral("bob.db")))) {
        *error = QStringLiteral("bob's chat did not start");
        return false;
    }
    alice_.setStandardOutputFile(dir_.filePath(QStringLiteral("alice.out")));
    alice_.setStandardErrorFile(dir_.filePath(QStringLiteral("alice.err")));
    alice_.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--alice"), server_.url(), QString::fromLatin1(server_.anonKey()), aliceUser_.email,
                  aliceUser_.password, dir_.filePath(QStringLiteral("alice.db")), bobUser_.id});
    const QString ready = aliceAnswer(120000);
    if (!ready.startsWith(QLatin1String("ready "))) {
        *error = QStringLiteral("alice did not start: ") + ready;
        return false;
    }
    conversation_ = ready.mid(6);
    // A first text makes bob's chat; his screen opens on it, as a user opens a chat that came in.
    expect(QStringLiteral("warm"), 1);
    alice_.write("enter 1 0 warm\n");
    if (!aliceAnswer(30000).startsWith(QLatin1String("ok"))) {
        *error = QStringLiteral("alice's first text was not sent");
        return false;
    }
    orvo::chat::ChatQueries chats(*bob_.database);
    if (!loopUntil([&] { return await(chats.getDirectChatWithUser(aliceUser_.id)).value_or(std::nullopt).has_value(); },
                   60000)) {
        *error = QStringLiteral("bob has no chat with alice");
        return false;
    }
    screen_ = openScreen(conversation_, aliceUser_.id, QStringLiteral("Alice"), 0);
    if (!screen_) {
        *error = QStringLiteral("bob's screen did not open");
        return false;
    }
    watch_ = std::make_unique<PaintWatch>(*screen_, [this](const orvo::ConversationEntry& entry, bool painted) { note(entry, painted); });
    screen_->list().viewport()->update();
    if (!loopUntil([&] { return seen_[0].painted != 0; }, 30000)) {
        *error = QStringLiteral("bob's screen never painted alice's first text");
        return false;
    }
    return true;
}

void DeliveryRig::expect(const QString& tag, int count)
{
    indexOfText_.clear();
    seen_.assign(std::size_t(count), Seen{});
    for (int i = 0; i < count; ++i) indexOfText_.insert(QStringLiteral("%1 %2").arg(tag).arg(i), i);
}

void DeliveryRig::note(const orvo::ConversationEntry& entry, bool painted)
{
    const qint64 now = monotonicNs();
    for (const orvo::chat::Message* message : entry.messages) {
        const auto it = indexOfText_.constFind(message->content.value_or(QString()));
        if (it == indexOfText_.constEnd()) continue;
        Seen& seen = seen_[std::size_t(*it)];
        seen.id = message->id;
        qint64& moment = painted ? seen.painted : seen.row;
        if (!moment) moment = now;
    }
}

bool DeliveryRig::runCase(benchmark::State& state, int gapMs, const QString& tag, QString* error)
{
    expect(tag, kMessages);
    alice_.write(QStringLiteral("enter %1 %2 %3\n").arg(kMessages).arg(gapMs).arg(tag).toUtf8());
    const auto allPainted = [&] {
        return std::all_of(seen_.begin(), seen_.end(), [](const Seen& s) { return s.painted != 0; });
    };
    const QString answer = aliceAnswer(kMessages * (gapMs + 100) + 60000);
    if (!answer.startsWith(QLatin1String("ok "))) {
        *error = QStringLiteral("alice's texts were not sent: ") + answer + aliceTail();
        return false;
    }
    const QStringList enters = answer.mid(3).split(QLatin1Char(' '));
    // Every text reaches bob's list; one that came after several later ones
    // sorts above them and, out of sight, is never painted: counted apart.
    const auto listed = [&] { return std::all_of(seen_.begin(), seen_.end(), [](const Seen& s) { return s.row != 0; }); };
    loopUntil(listed, 60000);
    loopUntil(allPainted, 3000);
    const auto unlisted = std::count_if(seen_.begin(), seen_.end(), [](const Seen& s) { return s.row == 0; });
    if (unlisted > 0 || enters.size() != kMessages) {
        *error = QStringLiteral("%1 of %2 texts never reached bob's list").arg(unlisted).arg(kMessages);
        return false;
    }
    const auto unpainted = std::count_if(seen_.begin(), seen_.end(), [](const Seen& s) { return s.painted == 0; });
    state.counters["out_of_sight"] = double(unpainted);
    const StandinLog standin = readStandinLog(qEnvironmentVariable("ORVO_STANDIN_TIMING_LOG"), bobUser_.id);
    struct Step {
        const char* name;
        std::vector<double> ms;
    };
    std::vector<Step> steps{{"enter_to_paint", {}},    {"commit_to_frame", {}},  {"enter_to_received", {}},
                            {"received_to_commit", {}}, {"frame_to_handler", {}}, {"handler_to_stored", {}},
                            {"stored_to_row", {}},      {"row_to_paint", {}}};
    const auto add = [&](std::size_t step, qint64 from, qint64 to) {
        if (from && to) steps[step].ms.push_back(double(to - from) / 1e6);
    };
    QMutexLocker lock(&log_.mutex);
    for (int i = 0; i < kMessages; ++i) {
        const Seen& seen = seen_[std::size_t(i)];
        const qint64 enter = enters[i].toLongLong();
        const StandinMoments server = standin.messages.value(seen.id);
        const qint64 handled = log_.handled.value(seen.id);
        const qint64 stored = log_.stored.value(seen.id);
        add(0, enter, seen.painted);
        add(1, server.committed, server.framed);
        add(2, enter, server.received);
        add(3, server.received, server.committed);
        add(4, server.framed, handled);
        add(5, handled, stored);
        add(6, stored, seen.row);
        add(7, seen.row, seen.painted);
    }
    if (steps[1].ms.size() != std::size_t(kMessages)) {
        *error = QStringLiteral("the stand-in logged %1 of the frames").arg(steps[1].ms.size());
        return false;
    }
    std::fprintf(stderr, "%s (%s), %lld listed out of sight:\n", tag.toUtf8().constData(), gapMs ? "paced" : "burst",
                 static_cast<long long>(unpainted));
    for (const Step& step : steps) {
        const double median = percentile(step.ms, 0.5);
        const double p99 = percentile(step.ms, 0.99);
        std::fprintf(stderr, "  %-20s n=%3zu median %8.2f ms  p99 %8.2f ms\n", step.name, step.ms.size(), median, p99);
        state.counters[std::string(step.name) + "_median_ms"] = median;
        if (step.name == steps[0].name || step.name == steps[1].name) state.counters[std::string(step.name) + "_p99_ms"] = p99;
    }
    const auto lastPaint = std::max_element(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) { return a.painted < b.painted; });
    state.counters["standin_busy_pct"] = printStandinWork(standin.work, enters.first().toLongLong(), lastPaint->painted);
    return true;
}

void BM_Delivery(benchmark::State& state)
{
    const int gapMs = int(state.range(0));
    QString error;
    DeliveryRig* rig = DeliveryRig::get(&error);
    if (!rig) return state.SkipWithError(error.toUtf8().constData());
    static int runs = 0;
    for (auto _ : state) {
        const QString tag = QStringLiteral("run%1").arg(++runs);
        if (!rig->runCase(state, gapMs, tag, &error)) return state.SkipWithError(error.toUtf8().constData());
    }
}
// One text every 80 ms, then as fast as Enter can be pressed (one a turn).
BENCHMARK(BM_Delivery)->Arg(kPaceMs)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    orvo::chat::OrvoChat::resetForTests();
    // The pages as the composition registers them.
    orvo::NextVoiceProvider nextVoice;
    orvo::chat::VoiceMessageManager::instance().setGetNextVoiceMessageCallback(
        [&nextVoice](const QString& messageId) { return nextVoice.next(messageId); });
    orvo::registerChatPages({orvo::ChatStartup::instance(), nextVoice, orvo::chat::VoiceMessageManager::instance(),
                             orvo::chat::ProviderMemoryManager::instance(), orvo::chat::BadgeService::instance(),
                             orvo::chat::ChatNavigationService::instance(), orvo::chat::ActiveChatManager::instance()});
    if (app.arguments().value(1) == QLatin1String("--alice")) return runAlice(app, app.arguments());
    previousHandler = qInstallMessageHandler(&noteChatLine);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DeliveryRig::release();
    return 0;
}
