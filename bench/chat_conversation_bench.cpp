// The conversation screen's list over a 10,000-message conversation on a
// real file (texts short and long, Arabic, mixed, emoji-only, replies,
// forwards, system lines, pictures, videos, voice notes, documents, bursts;
// both sides): opened, then wheeled from the newest message to the oldest,
// one wheel step a frame. Timed as the event loop delivers them: every
// UI-thread event (the longest is the stall), each frame from its wheel
// step's delivery to the end of the event that painted it (nothing painted
// by force), and the open's events and its busy stretches between paints;
// against a bare QListView with QStyledItemDelegate wheeled over the same
// texts on one line. Each slow one is listed with its processor time and
// the host's pauses in it (bench/ui_event_timer.h). Run under Xvfb
// (xvfb-run). Aim: no frame over 16 ms, the open included.
// A second pair wheels 3,000 messages of which a quarter are pictures, videos
// and documents with real files, from a cold thumbnail cache (pictures
// arriving while the list moves), against the same count of texts only; and
// the full-screen viewer over 30 pictures is timed from open to its first
// painted page.
#include "app/core/user_session.h"
#include "app/features/chat/models/conversation_entries_model.h"
#include "app/features/chat/pages/media_viewer.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"

#include "base/sqlite/transaction.h"
#include "base/workers/worker_pool.h"
#include "bench/ui_event_timer.h"
#include "chat/database/chat_database.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/messaging_service_registry.h"
#include "chat/state/paginated_messages_notifier.h"
#include "chat/state/pending_messages.h"
#include "chat/state/screen_wake_lock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWheelEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

using namespace orvo;
using namespace orvo::chat;

namespace {

constexpr int kMessages = 10'000;
double warmUpLongestTurnMs = 0;  // the start-up warm-up's UI-thread turns
constexpr int kWheelPixels = 240;  // one fast wheel step a frame
const QString kChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kMe = QStringLiteral("cccccccc-0000-4000-8000-00000000000a");
const QString kThem = QStringLiteral("cccccccc-0000-4000-8000-00000000000b");

QString messageId(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

struct Kind {
    const char* type;
    QString content;
};

Kind kindOf(int n)
{
    static const QString longText = QStringLiteral(
        "The order for the spring term is ready: forty notebooks, twelve boxes of crayons and the new reading "
        "books. Delivery is planned for Tuesday morning; please tell me if the gate code changed. ");
    switch (n % 16) {
    case 0: return {"image", QString()};
    case 1: return {"text", QStringLiteral("مرحبا، هل وصلت الطلبية إلى المدرسة اليوم؟")};
    case 2: return {"text", QStringLiteral("12 مرحبا and thanks for the invoice INV-2041")};
    case 3: return {"text", QStringLiteral("👍👍👍")};
    case 4: return {"text", longText.repeated(3)};
    case 5: return {"voice", QString()};
    case 6: return {"video", QString()};
    case 7: return {"document", QString()};
    case 8: return {"text", QStringLiteral("See https://example.org/orders/2041 for the details")};
    case 9: return {"system", QStringLiteral("Carol added Alice\nGroup created\n")};
    default: return {"text", QStringLiteral("Message %1 about the order and its delivery").arg(n)};
    }
}

struct ConversationFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("orvo_chat.db"));
    std::unique_ptr<ChatDatabase> db = std::make_unique<ChatDatabase>(path);
    QStringList texts;  // the baseline's one-line texts, newest last

    ConversationFile()
    {
        db->run([](ChatDatabaseBase& base) {
              sql::Transaction write(base.connection());
              for (int n = 0; n < kMessages; ++n) {
                  const Kind kind = kindOf(n);
                  auto m = MessagesCompanion::insert(messageId(n), kChat, n % 3 == 0 ? kMe : kThem,
                                                     QString::fromLatin1(kind.type), QStringLiteral("read"),
                                                     QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
                  m.sequenceNumber = n + 1;
                  if (!kind.content.isEmpty()) m.content = kind.content;
                  if (n % 11 == 0 && n > 0) {
                      m.replyToMessageId = messageId(n - 1);
                      m.replyPreview = QStringLiteral("the message before");
                  }
                  if (n % 13 == 0) m.isForwarded = true;
                  if (QString::fromLatin1(kind.type) == QLatin1String("document"))
                      m.originalFilename = QStringLiteral("invoice-%1.pdf").arg(n);
                  m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'760'000'000 + n * 600, true);
                  base.messages().insert(m);
              }
              write.commit();
          }).waitForFinished();
        for (int n = 0; n < kMessages; ++n) {
            const QString content = kindOf(n).content;
            texts << (content.isEmpty() ? QString::fromLatin1(kindOf(n).type) : content);
        }
    }
};

ConversationFile& conversationFile()
{
    static ConversationFile file;
    return file;
}

class BenchWakeLock final : public ScreenWakeLock {
public:
    void enable() override {}
    void disable() override {}
};

// What the screen opens a conversation with: its view state, the model and the list.
struct ConversationScreenParts {
    explicit ConversationScreenParts(ChatDatabase& db) : viewState({db, messaging, wakeLock}) { model.setUserId(kMe); }
    MessagingServiceRegistry messaging;
    BenchWakeLock wakeLock;
    ChatViewState viewState;
    std::shared_ptr<PendingMessages> pending = viewState.pendingMessages();
    ConversationEntriesModel model;
    ConversationListView view;
};

// Counts the paints of a widget.
class PaintCount final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

struct Figures {
    std::vector<double> frames;  // from a wheel step's delivery to the end of the event that painted it
    std::vector<double> frameCpu;  // the same in the UI thread's own processor time
    std::vector<double> frameWork;  // the processor time without the host's pauses
    std::vector<double> turns;   // every UI-thread event of the wheel
    std::vector<bench::Span> slow;  // the frames (and the open's events) over 16 ms on the wall
    double openMs = 0;
    bench::Span openLongest;  // the open's longest UI-thread event
    QEvent::Type openLongestType = QEvent::None;
    double openLongestFrameMs = 0;  // the open's longest busy stretch between two paints
    double openLongestFrameCpuMs = 0;  // its processor time
    double openFirstPaintMs = 0;  // from the open to its first rows painted
};

void report(benchmark::State& state, Figures& f, const char* prefix)
{
    for (const bench::Span& s : f.slow)
        std::fprintf(stderr, "%sslow: wall %.1f ms, processor %.1f ms, silent %.1f ms -> host pause %.1f ms, work %.1f ms\n",
                     prefix, s.wallMs, s.cpuMs, s.silentMs, s.hostPauseMs(), s.workMs());
    std::sort(f.frames.begin(), f.frames.end());
    std::sort(f.turns.begin(), f.turns.end());
    std::sort(f.frameCpu.begin(), f.frameCpu.end());
    std::sort(f.frameWork.begin(), f.frameWork.end());
    const auto at = [](const std::vector<double>& v, double q) { return v.empty() ? 0.0 : v[std::size_t(q * double(v.size() - 1))]; };
    const auto over16 = [](const std::vector<double>& v) {
        return double(std::count_if(v.begin(), v.end(), [](double t) { return t > 16; }));
    };
    const std::string p(prefix);
    state.counters[p + "frame_median_ms"] = at(f.frames, 0.5);
    state.counters[p + "frame_p99_ms"] = at(f.frames, 0.99);
    state.counters[p + "frame_max_ms"] = f.frames.empty() ? 0 : f.frames.back();
    state.counters[p + "frame_cpu_p99_ms"] = at(f.frameCpu, 0.99);
    state.counters[p + "frame_cpu_max_ms"] = f.frameCpu.empty() ? 0 : f.frameCpu.back();
    state.counters[p + "frame_work_max_ms"] = f.frameWork.empty() ? 0 : f.frameWork.back();
    state.counters[p + "wheel_stall_max_ms"] = f.turns.empty() ? 0 : f.turns.back();
    state.counters[p + "open_ms"] = f.openMs;
    state.counters[p + "open_first_paint_ms"] = f.openFirstPaintMs;
    state.counters[p + "open_longest_event_ms"] = f.openLongest.wallMs;
    state.counters[p + "open_longest_event_cpu_ms"] = f.openLongest.cpuMs;
    state.counters[p + "open_longest_event_work_ms"] = f.openLongest.workMs();
    state.counters[p + "open_longest_event_type"] = double(f.openLongestType);
    state.counters[p + "open_longest_frame_ms"] = f.openLongestFrameMs;
    state.counters[p + "open_longest_frame_cpu_ms"] = f.openLongestFrameCpuMs;
    state.counters[p + "frames"] = double(f.frames.size());
    state.counters[p + "frames_over_16ms"] = over16(f.frames);
    state.counters[p + "frames_work_over_16ms"] = over16(f.frameWork);
}

bench::EventTimingApplication& timingApp() { return *static_cast<bench::EventTimingApplication*>(QCoreApplication::instance()); }

// One wheel step as the window system would deliver it, and the event loop
// until the step has been painted: no paint forced, every event on the way
// (the paint's and whatever else was queued) part of the frame.
template <class View>
void wheelFrame(View& view, const PaintCount& paints, Figures& f)
{
    const int before = paints.paints;
    std::optional<bench::Span> frame;
    bench::SpanTimer timer;
    timingApp().onEvent = [&](QEvent::Type, const char*, const bench::Span& event) {
        f.turns.push_back(event.wallMs);
        if (!frame && paints.paints != before) frame = timer.span();
    };
    QCoreApplication::postEvent(view.viewport(),
                                new QWheelEvent(QPointF(200, 300), view.mapToGlobal(QPointF(200, 300)), QPoint(0, kWheelPixels),
                                                QPoint(0, kWheelPixels / 2), Qt::NoButton, Qt::NoModifier,
                                                Qt::NoScrollPhase, false));
    timer.restart();
    for (int pass = 0; !frame && pass < 100; ++pass) QCoreApplication::processEvents(QEventLoop::AllEvents);
    timingApp().onEvent = nullptr;
    if (!frame) return;  // nothing moved
    f.frames.push_back(frame->wallMs);
    f.frameCpu.push_back(frame->cpuMs);
    f.frameWork.push_back(frame->workMs());
    if (frame->wallMs > 16) f.slow.push_back(*frame);
}

// Delivers events until `done`, each timed; the open's figures from them.
void openUntil(const std::function<bool()>& done, const std::function<bool()>& rowsPainted, const PaintCount& paints,
               Figures& f)
{
    // ORVO_TRACE_OPEN=1 lists the open's events over 0.3 ms.
    static const bool traceOpen = qEnvironmentVariableIsSet("ORVO_TRACE_OPEN");
    bench::SpanTimer open;
    int lastPaints = paints.paints;
    double busySincePaint = 0, busyCpuSincePaint = 0;
    timingApp().onEvent = [&](QEvent::Type type, const char* receiver, const bench::Span& event) {
        if (traceOpen && event.wallMs > 0.3)
            std::fprintf(stderr, "open event %d to %s: %.2f ms (processor %.2f ms), paints %d\n", int(type), receiver,
                         event.wallMs, event.cpuMs, paints.paints);
        if (event.wallMs > f.openLongest.wallMs) {
            f.openLongest = event;
            f.openLongestType = type;
        }
        if (event.wallMs > 16) f.slow.push_back(event);
        busySincePaint += event.wallMs;
        busyCpuSincePaint += event.cpuMs;
        if (paints.paints == lastPaints) return;
        if (f.openFirstPaintMs == 0 && rowsPainted()) f.openFirstPaintMs = open.span().wallMs;
        lastPaints = paints.paints;
        if (busySincePaint > f.openLongestFrameMs) {
            f.openLongestFrameMs = busySincePaint;
            f.openLongestFrameCpuMs = busyCpuSincePaint;
        }
        busySincePaint = busyCpuSincePaint = 0;
    };
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    timingApp().onEvent = nullptr;
    f.openMs = open.span().wallMs;
}

void BM_ConversationOpenAndWheel(benchmark::State& state)
{
    ConversationFile& file = conversationFile();
    Figures figures;
    for (auto _ : state) {
        ConversationScreenParts parts(*file.db);
        ChatViewState& viewState = parts.viewState;
        std::shared_ptr<PendingMessages> pending = parts.pending;
        ConversationEntriesModel& model = parts.model;
        ConversationListView& view = parts.view;
        PaintCount paints;
        view.viewport()->installEventFilter(&paints);
        view.resize(420, 800);
        view.show();
        // Shown and painted before the open begins.
        while (!view.windowHandle() || !view.windowHandle()->isExposed() || paints.paints == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::processEvents();
        // The open, as the screen's route does it in one event, then every
        // event until the whole conversation is in the list and painted.
        PaginatedMessagesNotifier* window = nullptr;
        QObject opener;
        QMetaObject::invokeMethod(
            &opener,
            [&] {
                window = &viewState.paginatedMessages(kChat);
                model.setSources(window, pending.get(), kChat, std::nullopt);
                view.setModel(&model);
            },
            Qt::QueuedConnection);
        paints.paints = 0;
        openUntil([&] { return model.rowCount() >= kMessages - 200 && model.isComplete() && paints.paints > 0; },
                  [&] { return view.paintedRows().first >= 0; }, paints, figures);
        const int last = model.rowCount() - 1;
        while (view.paintedRows().second < last) wheelFrame(view, paints, figures);
        state.counters["entries"] = model.rowCount();
        state.counters["warm_up_longest_turn_ms"] = warmUpLongestTurnMs;
        model.detach();
        window->dispose();
    }
    report(state, figures, "");
}

void BM_BareListViewWheel(benchmark::State& state)
{
    ConversationFile& file = conversationFile();
    Figures figures;
    for (auto _ : state) {
        QStringList oneLine = file.texts;
        for (QString& t : oneLine) t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        bench::SpanTimer open;
        QStringListModel model(oneLine);
        QListView view;
        PaintCount paints;
        view.viewport()->installEventFilter(&paints);
        view.setItemDelegate(new QStyledItemDelegate(&view));
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setModel(&model);
        view.resize(420, 800);
        view.show();
        view.scrollToBottom();
        view.viewport()->repaint();
        figures.openLongest = open.span();
        figures.openMs = figures.openLongest.wallMs;
        QScrollBar* bar = view.verticalScrollBar();
        while (bar->value() > bar->minimum()) wheelFrame(view, paints, figures);
    }
    report(state, figures, "");
}

constexpr int kMediaMessages = 3'000;
constexpr int kPictures = 48;  // drawn pictures; each media row gets its own copy

QString benchPicture(const QDir& dir, int i)
{
    const QString path = dir.filePath(QStringLiteral("cached_images/p%1.jpg").arg(i));
    if (QFileInfo::exists(path)) return path;
    QImage image(i % 2 ? QSize(1600, 1200) : QSize(1080, 1920), QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor::fromHsv(i * 7 % 360, 160, 200));
    p.setPen(QPen(Qt::white, 24));
    p.drawEllipse(image.rect().adjusted(200, 200, -200, -200));
    p.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "JPG", 85);
    return path;
}

// 3,000 messages; with `media` every fourth is a picture, a video (its
// thumbnail a picture file) or a document, each with its local file.
struct MediaConversationFile {
    QTemporaryDir dir;
    std::unique_ptr<ChatDatabase> db = std::make_unique<ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
    explicit MediaConversationFile(bool media)
    {
        QStringList pictures;
        for (int i = 0; i < kPictures && media; ++i) pictures << benchPicture(QDir(dir.path()), i);
        db->run([media, pictures](ChatDatabaseBase& base) {
              sql::Transaction write(base.connection());
              for (int n = 0; n < kMediaMessages; ++n) {
                  const int kind = media && n % 4 == 0 ? 1 + (n / 4) % 3 : 0;
                  const char* type = kind == 1 ? "image" : kind == 2 ? "video" : kind == 3 ? "document" : "text";
                  auto m = MessagesCompanion::insert(messageId(n), kChat, n % 3 == 0 ? kMe : kThem, QString::fromLatin1(type),
                                                     QStringLiteral("read"), QStringLiteral("{}"), QStringLiteral("[]"),
                                                     QStringLiteral("[]"));
                  m.sequenceNumber = n + 1;
                  m.content = kind == 0 ? QStringLiteral("Message %1 about the order and its delivery").arg(n) : QString();
                  // A file of its own per row (copied), so no decode serves two rows.
                  QString picture;
                  if (!pictures.isEmpty() && kind != 0) {
                      picture = QString(pictures[(n / 4) % pictures.size()]).replace(QLatin1String(".jpg"),
                                                                                     QStringLiteral("_%1.jpg").arg(n));
                      QFile::copy(pictures[(n / 4) % pictures.size()], picture);
                  }
                  if (kind == 1) m.mediaPath = picture;
                  if (kind == 2) {
                      m.mediaPath = QStringLiteral("https://store.example/v%1.enc").arg(n);
                      m.videoThumbnailPath = picture;
                      m.videoDimensions = QStringLiteral(R"({"width":1920,"height":1080})");
                      m.mediaDuration = 65'000;
                  }
                  if (kind == 3) {
                      m.mediaPath = picture;
                      m.originalFilename = QStringLiteral("invoice-%1.pdf").arg(n);
                  }
                  m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'760'000'000 + n * 600, true);
                  base.messages().insert(m);
              }
              write.commit();
          }).waitForFinished();
    }
};

// Opens the list and wheels it from the newest row to the oldest; with
// `thumbnails` every picture is decoded while the list moves.
void wheelThrough(benchmark::State& state, MediaConversationFile& file, bool withThumbnails)
{
    Figures figures;
    for (auto _ : state) {
        ConversationScreenParts parts(*file.db);
        PaintCount paints;
        parts.view.viewport()->installEventFilter(&paints);
        MediaBubbleThumbnails thumbnails;  // cold
        if (withThumbnails) parts.view.setMediaThumbnails(&thumbnails);
        parts.view.resize(420, 800);
        parts.view.show();
        QCoreApplication::processEvents();
        PaginatedMessagesNotifier& window = parts.viewState.paginatedMessages(kChat);
        parts.model.setSources(&window, parts.pending.get(), kChat, std::nullopt);
        parts.view.setModel(&parts.model);
        while (parts.model.rowCount() < kMediaMessages - 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        parts.view.viewport()->repaint();
        const int last = parts.model.rowCount() - 1;
        while (parts.view.paintedRows().second < last) wheelFrame(parts.view, paints, figures);
        // The pictures still on their way land while the list stands.
        while (thumbnails.busy()) wheelFrame(parts.view, paints, figures);
        state.counters["decodes"] = thumbnails.decodesStarted();
        parts.view.setMediaThumbnails(nullptr);
        parts.model.detach();
        window.dispose();
    }
    report(state, figures, "");
    state.counters["turn_max_ms"] = figures.turns.empty() ? 0 : *std::max_element(figures.turns.begin(), figures.turns.end());
}

void BM_TextOnlyWheel(benchmark::State& state)
{
    static MediaConversationFile file(false);
    wheelThrough(state, file, false);
}

void BM_QuarterMediaColdThumbnailsWheel(benchmark::State& state)
{
    static MediaConversationFile file(true);
    wheelThrough(state, file, true);
}

// The viewer over 30 pictures, opened in the middle: open to its first page painted.
void BM_ViewerOpenToFirstPage(benchmark::State& state)
{
    static QTemporaryDir dir;
    std::vector<MediaGalleryItem> items;
    for (int i = 0; i < 30; ++i)
        items.push_back({QStringLiteral("m%1").arg(i), i % 2 == 0, QStringLiteral("caption %1").arg(i),
                         QDateTime::currentDateTime(), false, benchPicture(QDir(dir.path()), i), {}});
    QWidget window;
    window.resize(1000, 750);
    window.show();
    QCoreApplication::processEvents();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        MediaViewer* viewer = MediaViewer::open(&window, items, 15, true, nullptr, nullptr, {});
        bool painted = false;
        QObject::connect(viewer, &MediaViewer::pagePainted, viewer, [&] { painted = true; });
        while (!painted) {
            viewer->repaint();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        delete viewer;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["open_to_page_median_ms"] = ms[ms.size() / 2];
    state.counters["open_to_page_max_ms"] = ms.back();
}

}  // namespace

BENCHMARK(BM_ConversationOpenAndWheel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareListViewWheel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TextOnlyWheel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QuarterMediaColdThumbnailsWheel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ViewerOpenToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv)
{
    bench::EventTimingApplication app(argc, argv);
    const bench::Heartbeat heartbeat;  // the UI thread's
    if (!heartbeat.armed()) std::fprintf(stderr, "no heartbeat: host pauses are not told apart\n");
    // As the program does at start-up (the chat route's registration).
    orvo::UserSession::begin(QStringLiteral("bench"));  // its warm-up waits for a signed-in user
    MessageBubbleLayout::warmUp();
    orvo::workerPool()->waitForDone();
    // Its UI-thread part, a font a turn, as in the idle turns after start-up.
    while (!MessageBubbleLayout::isWarm()) {
        bench::UiTurnTimer turn;
        QCoreApplication::processEvents();
        warmUpLongestTurnMs = std::max(warmUpLongestTurnMs, turn.wallMs());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
