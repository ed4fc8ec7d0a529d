// A voice note playing for 30 s in a 10,000-message conversation (a quarter
// of them voice notes) through the real shared playback and libmpv with its
// null audio output: the UI thread's processor time against the same list
// shown idle for 30 s, every paint of the list while it plays, and the row
// repainted for a position update against a bare widget drawing 60
// round-capped lines of the same size. Run under Xvfb (xvfb-run). Aims:
// under 5 % of a core, no frame over 16 ms.
#include "app/core/user_session.h"
#include "app/features/chat/models/conversation_entries_model.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/voice_bubble_controller.h"

#include "base/sqlite/transaction.h"
#include "base/workers/worker_pool.h"
#include "bench/ui_turn_timer.h"
#include "chat/database/chat_database.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/messaging_service_registry.h"
#include "chat/state/paginated_messages_notifier.h"
#include "chat/state/pending_messages.h"
#include "chat/state/provider_memory_manager.h"
#include "chat/state/screen_wake_lock.h"
#include "chat/voice/audio_playback.h"
#include "chat/voice/mpv_audio_player.h"
#include "chat/voice/voice_message_manager.h"
#include "chat/voice/voice_waveform_cache.h"
#include "tests/chat/voice/voice_note_files.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvo;
using namespace orvo::chat;

namespace {

// One benchmark fills a chat database once, builds the view, model and playback stack over it, and
// then measures three things in turn: the idle list, the same list while its newest note plays,
// and single-row repaints beside a bare widget. A paint filter and a turn timer gather the
// samples, and the results leave as counters, so the iteration time itself says little. The order
// matters: the list must be fully loaded before the idle span, and the note must be running before
// the playing span.
constexpr int kNotes = 10'000;
// Shorter than the 32 s note, so playback does not reach its end inside the measured span.
constexpr int kPlayMs = 30'000;
constexpr int kRepaints = 300;
const QString kConversation = QStringLiteral("aaaaaaaa-0000-4000-8000-0000000000c1");
const QString kSelf = QStringLiteral("cccccccc-0000-4000-8000-0000000000a1");
const QString kPeer = QStringLiteral("cccccccc-0000-4000-8000-0000000000b1");

// Pads the number to the twelve digits of a UUID's last group: 7 ends in 000000000007. The ids are
// unique, and the newest note is found again by noteId(kNotes - 1).
QString noteId(int n) { return QStringLiteral("11111111-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

QString levelsText(int n)
{
    QStringList v;
    // 37 and 100 share no factor, so the 100 bars take each step from 0 to 99 once, and n only
    // shifts the pattern. For n = 0 the text starts [0.10,0.40,0.69 and no level passes 0.89.
    for (int i = 0; i < 100; ++i) v << QString::number(0.1 + 0.8 * ((i * 37 + n) % 100) / 100.0, 'f', 2);
    return QLatin1Char('[') + v.join(u',') + QLatin1Char(']');
}

// The conversation on a real chat file; the newest message is the 32 s note that plays.
struct VoiceConversation {
    // Declared first because the database and note paths are built from it, and destroyed last,
    // after the database has closed.
    QTemporaryDir dir;
    std::unique_ptr<ChatDatabase> db = std::make_unique<ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
    QString note = dir.filePath(QStringLiteral("note.wav"));

    VoiceConversation()
    {
        test::writeFile(note, test::toneWav(32'000));
        // The wait at the end keeps the captured this valid and means the rows are there when the
        // constructor returns. One transaction covers all inserts, which spares a commit for each
        // row.
        db->run([this](ChatDatabaseBase& base) {
              sql::Transaction write(base.connection());
              for (int n = 0; n < kNotes; ++n) {
                  // Multiples of four give 2,500 voice notes and the last row, 9,999, adds one
                  // more. The multiples are even, so the peer sent them; the note that plays is
                  // odd and so the user's own.
                  const bool voice = n % 4 == 0 || n == kNotes - 1;
                  auto m = MessagesCompanion::insert(noteId(n), kConversation, n % 2 ? kSelf : kPeer,
                                                     voice ? QStringLiteral("voice") : QStringLiteral("text"),
                                                     QStringLiteral("read"), QStringLiteral("{}"), QStringLiteral("[]"),
                                                     QStringLiteral("[]"));
                  m.sequenceNumber = n + 1;
                  // Messages lie five minutes apart from a fixed start, so the data is the same on
                  // every run.
                  m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'760'000'000 + n * 300, true);
                  if (voice) {
                      // All voice rows point at the same file, so one WAV serves the whole
                      // conversation.
                      m.mediaPath = std::optional<QString>(note);
                      m.mediaDuration = std::optional<qint64>(32'000);
                      m.waveformData = std::optional<QString>(levelsText(n));
                      m.downloadStatus = std::optional<QString>(QStringLiteral("completed"));
                  } else {
                      m.content = std::optional<QString>(QStringLiteral("Delivery %1 is on its way to the school").arg(n));
                  }
                  base.messages().insert(m);
              }
              write.commit();
          }).waitForFinished();
    }
};

// The chat state needs a wake lock to be built; these empty calls leave the display's settings
// alone.
class IdleWakeLock final : public ScreenWakeLock {
public:
    void enable() override {}
    void disable() override {}
};

// Times every paint of a widget: the filter, installed last and so asked
// first, delivers the paint again (through the scroll area's own filter)
// and times it.
class PaintTimer final : public QObject {
public:
    std::vector<double> paints;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The paint sent below comes back through this filter. With busy_ set it is let through to
        // the other filters and the widget, and the outer call then returns true, so the widget
        // paints once, not twice.
        if (event->type() != QEvent::Paint || busy_) return false;
        busy_ = true;
        bench::UiTurnTimer t;
        QCoreApplication::sendEvent(watched, event);
        paints.push_back(t.wallMs());
        busy_ = false;
        return true;
    }

private:
    bool busy_ = false;
};

// The share is a percentage of one core: 1.5 s of processor time in a 30 s span is 5. Paint times
// are in milliseconds.
struct Span {
    double cpuPct = 0;
    std::vector<double> paints;
};

// The UI thread's share of a core while the loop runs for `ms`, and its paints of `widget`.
Span runFor(int ms, QWidget* widget)
{
    PaintTimer timer;
    widget->installEventFilter(&timer);
    bench::UiTurnTimer span;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    Span s;
    s.cpuPct = 100.0 * span.cpuMs() / span.wallMs();
    // The filter is a local object, so it is taken off before its list is moved out and it goes
    // out of scope.
    widget->removeEventFilter(&timer);
    s.paints = std::move(timer.paints);
    return s;
}

// Works on its own copy, so the caller's samples keep their order. An even count takes the upper
// middle: 300 samples give index 150. No samples give 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double p99(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Rounds the index down: for 300 samples 0.99 * 299 is 296.01, so index 296, with three
    // samples above it. The empty check comes first, as size() - 1 would wrap around.
    return v.empty() ? 0 : v[std::size_t(0.99 * double(v.size() - 1))];
}

// 60 bars as the waveform draws them, nothing else.
class BareLines final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillRect(rect(), Qt::white);
        QPen pen(QColor(0x1E, 0x60, 0xA0), 2.0, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Each line stands in the middle of its slot: 420 pixels give slots of 7 and a first line
        // at 3.5. Heights run from 4 to 27 pixels, centred on the widget.
        const double step = double(width()) / 60;
        for (int i = 0; i < 60; ++i) {
            const double x = step * (i + 0.5), h = 4 + (i * 7) % 24;
            p.drawLine(QPointF(x, height() / 2.0 - h / 2), QPointF(x, height() / 2.0 + h / 2));
        }
    }
};

void BM_VoiceNotePlayingInTheConversation(benchmark::State& state)
{
    // Static, so the 10,000 rows are written once however often the library calls this function.
    static VoiceConversation file;
    for (auto _ : state) {
        MessagingServiceRegistry messaging;
        IdleWakeLock wake;
        ChatViewState viewState({*file.db, messaging, wake});
        std::shared_ptr<PendingMessages> pending = viewState.pendingMessages();
        QSettings prefs(file.dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        VoiceMessageManager::Dependencies deps;
        deps.makePlayer = [] { return std::make_unique<MpvAudioPlayer>(QStringLiteral("null")); };
        deps.preferences = &prefs;
        VoiceMessageManager player(std::move(deps));
        ProviderMemoryManager registry;
        AudioPlayback playback(player, nullptr, registry);
        CurrentPlaybackSpeed speed(player, registry);
        VoiceWaveformCache waveforms;

        ConversationEntriesModel model;
        model.setUserId(kSelf);
        ConversationListView view;
        VoiceBubbleController bubbles({&playback, &speed, &player, &waveforms, nullptr}, view,
                                      [&model](const QString& id) -> const Message* {
                                          // A linear search over the loaded messages; an id that
                                          // is not among them gives null.
                                          for (const Message* m : model.messages()) {
                                              if (m->id == id) return m;
                                          }
                                          return nullptr;
                                      });
        BubbleOptions options;
        // A fixed present, 100,300 s after the newest message, so what the view derives from it
        // does not depend on the day of the run.
        options.now = QDateTime::fromSecsSinceEpoch(1'763'100'000);
        options.voice = &bubbles;
        view.setOptions(options);
        view.resize(420, 800);
        view.show();
        PaginatedMessagesNotifier& window = viewState.paginatedMessages(kConversation);
        model.setSources(&window, pending.get(), kConversation, std::nullopt);
        // The loop that follows pumps events until the model holds all the rows, which keeps
        // loading work out of the idle span.
        view.setModel(&model);
        while (model.rowCount() < kNotes) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Gets the first full paint and the events left from loading out of the way before the
        // idle baseline is taken.
        view.viewport()->repaint();
        QCoreApplication::processEvents();

        const Span idle = runFor(kPlayMs, view.viewport());
        const QString playing = noteId(kNotes - 1);
        playback.playMessage(file.note, playing);
        QEventLoop started;
        QObject::connect(&playback, &AudioPlayback::stateChanged, &started, [&](const AudioPlaybackState& s) {
            // A position above zero shows that audio is really advancing, so creating the player
            // and opening the file stay out of the playing span.
            if (s.status == AudioPlaybackStatus::playing && s.positionMs > 0) started.quit();
        });
        started.exec();
        // The counter keeps running, so the span's repaints are the difference between two
        // readings.
        const int repaintsBefore = bubbles.repaints();
        const Span play = runFor(kPlayMs, view.viewport());
        // Read right after the span: 30 s of a 32 s note should give about 0.94, and a clearly
        // lower value means playback stalled.
        const double progress = playback.state().progress();

        // The row of one position update, painted synchronously.
        const QRect row = view.bubbleRectOf(playing).toAlignedRect();
        std::vector<double> rowPaints;
        for (int i = 0; i < kRepaints; ++i) {
            bench::UiTurnTimer t;
            // repaint paints before it returns, so the timer covers the work; update would only
            // queue it.
            view.viewport()->repaint(row);
            rowPaints.push_back(t.wallMs());
        }
        BareLines bare;
        bare.resize(row.size());
        bare.show();
        // A window not yet mapped paints nothing: wait until the server shows it.
        QElapsedTimer mapped;
        mapped.start();
        while ((!bare.windowHandle() || !bare.windowHandle()->isExposed()) && mapped.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A 0 here means the window was still not shown after 5 s, and the bare figures should be
        // disregarded.
        state.counters["bare_exposed"] = bare.windowHandle() && bare.windowHandle()->isExposed() ? 1 : 0;
        std::vector<double> barePaints;
        for (int i = 0; i < kRepaints; ++i) {
            bench::UiTurnTimer t;
            bare.repaint();
            barePaints.push_back(t.wallMs());
        }

        state.counters["idle_ui_cpu_pct"] = idle.cpuPct;
        state.counters["idle_paints"] = double(idle.paints.size());
        state.counters["playing_ui_cpu_pct"] = play.cpuPct;
        state.counters["playing_paints"] = double(play.paints.size());
        state.counters["playing_paint_median_ms"] = median(play.paints);
        // The empty check keeps max_element's end iterator from being dereferenced.
        state.counters["playing_paint_max_ms"] =
            play.paints.empty() ? 0 : *std::max_element(play.paints.begin(), play.paints.end());
        state.counters["playing_paints_over_16ms"] =
            double(std::count_if(play.paints.begin(), play.paints.end(), [](double t) { return t > 16; }));
        state.counters["row_repaints_in_30s"] = bubbles.repaints() - repaintsBefore;
        state.counters["progress_after_30s"] = progress;
        state.counters["row_paint_median_ms"] = median(rowPaints);
        state.counters["row_paint_p99_ms"] = p99(rowPaints);
        state.counters["bare_60_lines_median_ms"] = median(barePaints);
        state.counters["bare_60_lines_p99_ms"] = p99(barePaints);
        // Playback stops first, then the model lets go of the message window, and only then is the
        // window disposed of.
        player.stop();
        model.detach();
        window.dispose();
    }
}

}  // namespace

// One iteration already takes over a minute, and the counters are assigned rather than summed, so
// a further iteration would overwrite the first one's figures.
BENCHMARK(BM_VoiceNotePlayingInTheConversation)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    orvo::UserSession::begin(QStringLiteral("bench"));  // its warm-up waits for a signed-in user
    MessageBubbleLayout::warmUp();
    // Lets work already queued on the shared pool finish, so it does not compete with the measured
    // spans.
    orvo::workerPool()->waitForDone();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
