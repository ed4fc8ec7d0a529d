// Voice notes. From playMessage to the first playing event for a cached
// one-minute M4A note (libmpv, null audio output), against libmpv alone creating
// a core, loading the same file and starting it; and the UI-thread cost of
// one recorder level tick with its 100 ms of samples written and measured.
#include "chat/database/chat_queries.h"
#include "chat/database/message_queries.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/media_path_resolver.h"
#include "chat/voice/mpv_audio_player.h"
#include "chat/voice/pcm_wav_writer.h"
#include "chat/voice/voice_message_manager.h"
#include "chat/voice/voice_note_store.h"
#include "chat/voice/voice_recording_active.h"
#include "chat/voice/voice_recording_service.h"
#include "tests/chat/support/fake_status_clock.h"
#include "tests/chat/voice/m4a_encoder.h"
#include "tests/chat/voice/voice_note_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mpv/client.h>

namespace {

using namespace orvo;
using namespace orvo::chat;

// The two playback benchmarks share one encoded note and one chat database, built on first use,
// and each reports by hand only the span from the request to the start of sound, leaving teardown
// out. The recorder benchmark needs neither: it drives the recording service with a fake clock and
// a microphone that feeds a fixed block of tone to the real WAV writer. None of them runs under a
// main event loop, so the code pumps events itself where it depends on them.
const QString kMe = QStringLiteral("77777777-0000-4000-8000-00000000000a");
const QString kPeer = QStringLiteral("77777777-0000-4000-8000-00000000000b");
const QString kChat = QStringLiteral("77777777-0000-4000-8000-00000000000c");
const QString kNote = QStringLiteral("77777777-0000-4000-8000-000000000001");

// Members are destroyed in reverse order, so the store goes before the database it was built on,
// and the database closes before the temporary directory is removed.
struct VoiceBenchData {
    QTemporaryDir dir;
    QString note;
    std::unique_ptr<ChatDatabase> db;
    FixedChatCurrentUser me{kMe};
    std::unique_ptr<ChatVoiceNoteStore> store;

    VoiceBenchData()
    {
        // The folder has to exist before the encoder writes into it, and the resolver is given the
        // same docs root, so the note lies under the documents path it knows.
        QDir(dir.path()).mkpath(QStringLiteral("docs/cached_voices"));
        MediaPathResolver::initialize(dir.filePath(QStringLiteral("docs")), dir.filePath(QStringLiteral("cache")));
        const QString wav = dir.filePath(QStringLiteral("minute.wav"));
        test::writeFile(wav, test::toneWav(60000));
        note = dir.filePath(QStringLiteral("docs/cached_voices/minute.m4a"));
        if (!test::encodeM4a(wav, note)) qFatal("cannot encode the one-minute note");
        // Each write is waited for with result(), so the chat row is in place before the message
        // that names it, and both before a benchmark starts.
        db = std::make_unique<ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
        (void)ChatQueries(*db)
            .createChat(ChatsCompanion::insert(kChat, QStringLiteral("direct"), QStringLiteral("[]"), QStringLiteral("{}"),
                                               QStringLiteral("[]"), QStringLiteral("{}")))
            .result();
        // The sender is the peer and the store's user is kMe, so the note is a received one.
        auto m = MessagesCompanion::insert(kNote, kChat, kPeer, QStringLiteral("voice"), QStringLiteral("delivered"),
                                           QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
        m.mediaDuration = std::optional<qint64>(60000);
        (void)MessageQueries(*db).sendMessage(m).result();
        store = std::make_unique<ChatVoiceNoteStore>(*db, me);
    }
};

VoiceBenchData& data()
{
    // Built on the first call, which comes after main has made the QCoreApplication. A filter that
    // picks only the recorder benchmark never pays for the encoding.
    static VoiceBenchData d;
    return d;
}

void drainDeletes()
{
    // processEvents alone leaves deferred deletes queued when no event loop is running, so they
    // are sent explicitly; otherwise objects released with deleteLater would pile up over the
    // iterations.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void BM_PlayMessageToFirstPlaying(benchmark::State& state)
{
    auto& d = data();
    QSettings prefs(d.dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    VoiceMessageManager::Dependencies deps;
    deps.makePlayer = [] { return std::make_unique<MpvAudioPlayer>(QStringLiteral("null")); };
    deps.store = d.store.get();
    deps.preferences = &prefs;
    VoiceMessageManager manager(std::move(deps));
    QEventLoop loop;
    bool playing = false;
    // Only the first playing event counts; later ones leave the flag and the loop alone. An error
    // also ends the wait, but with the flag still false, which the check after the wait turns into
    // a failed benchmark.
    QObject::connect(&manager, &VoiceMessageManager::stateChanged, &loop, [&](const VoiceMessageState& s) {
        if (s.type == VoiceMessageStateType::playing && !playing) {
            playing = true;
            loop.quit();
        }
        if (s.type == VoiceMessageStateType::error) loop.quit();
    });
    for (auto _ : state) {
        playing = false;
        QElapsedTimer clock;
        clock.start();
        manager.playMessage(kNote, d.note);
        // If playMessage already reported playing before it returned, the quit came too early for
        // this loop and exec would wait for nothing.
        if (!playing) loop.exec();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (!playing) return state.SkipWithError("no playing event");
        // Taken from the clock read before stop and drainDeletes, so neither is in the result:
        // 1,500,000 ns is reported as 0.0015 s.
        state.SetIterationTime(seconds);
        manager.stop();
        drainDeletes();
    }
}

// libmpv alone: a core with the same options, the file loaded and unpaused,
// up to the moment it reports the file loaded and running.
void BM_BareMpvLoadAndStart(benchmark::State& state)
{
    // Fetched before the clock starts, so building the shared data is never timed; the array also
    // keeps the path alive for the command below.
    const QByteArray file = data().note.toUtf8();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        mpv_handle* mpv = mpv_create();
        // Set between create and initialize, because libmpv reads options such as config while it
        // initializes. The core starts paused and is released only once the file is loaded.
        for (auto [k, v] : {std::pair{"config", "no"}, {"load-scripts", "no"}, {"ytdl", "no"}, {"terminal", "no"},
                            {"vid", "no"}, {"idle", "yes"}, {"pause", "yes"}, {"ao", "null"}})
            mpv_set_option_string(mpv, k, v);
        mpv_initialize(mpv);
        const char* command[] = {"loadfile", file.constData(), nullptr};
        mpv_command_async(mpv, 0, command);
        bool loaded = false;
        while (!loaded) {
            // The 5 s limit holds for each wait, not for the whole load. Running out yields
            // MPV_EVENT_NONE, which ends the loop like a failed load; other events, such as the
            // start of the file, are passed over.
            const mpv_event* event = mpv_wait_event(mpv, 5);
            if (event->event_id == MPV_EVENT_FILE_LOADED) loaded = true;
            if (event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_NONE) break;
        }
        int off = 0;
        mpv_set_property(mpv, "pause", MPV_FORMAT_FLAG, &off);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        // Comes before the check on loaded, so the core is freed on the failing path too.
        mpv_terminate_destroy(mpv);
        if (!loaded) return state.SkipWithError("mpv did not load the note");
        state.SetIterationTime(seconds);
    }
}

// A microphone that writes and measures 100 ms of samples before each level read.
class BenchMicrophone final : public MicrophoneRecorder {
public:
    // Skips the 44 bytes of a plain WAV header, since the writer makes its own header and append
    // takes bare samples.
    QByteArray block = test::toneWav(100).mid(44);
    PcmWavWriter writer;
    bool hasInputDevice() override { return true; }
    std::optional<QString> start(const QString& path, const RecordingSettings& s) override
    {
        return writer.open(path, s.sampleRate, s.channels);
    }
    std::optional<double> levelDbfs() override
    {
        // Appending first means each level read has fresh samples to measure, and the tick's cost
        // includes the file write.
        writer.append(block);
        return writer.levelDbfs();
    }
    std::optional<QString> stop() override
    {
        (void)writer.finish();
        return writer.path();
    }
};

void BM_RecorderLevelTick(benchmark::State& state)
{
    // The directory, clock and active flag are declared before the service, which holds pointers
    // to the latter two, so they outlive it.
    QTemporaryDir dir;
    test::FakeStatusClock clock;
    VoiceRecordingActive active;
    VoiceRecordingService::Dependencies deps;
    deps.recorder = std::make_unique<BenchMicrophone>();
    deps.clock = &clock;
    deps.active = &active;
    deps.documentsPath = dir.path();
    VoiceRecordingService service(std::move(deps));
    // A waveform that takes the copy of the samples, as the composer does.
    double sum = 0;
    QObject::connect(&service, &VoiceRecordingService::amplitudesChanged, &service,
                     [&](const QList<double>& samples) { sum += samples.last(); });
    // A returned value means the start failed; an empty one means it is recording.
    if (service.startRecording()) return state.SkipWithError("start failed");
    // Warm-up outside the timed loop: 200 steps of 100 ms are 20 s of fake time, so the timed
    // ticks handle a list already at its working length.
    for (int i = 0; i < 200; ++i) clock.advance(100);  // a full curve
    for (auto _ : state) clock.advance(100);
    // Keeps the compiler from dropping the sum and with it the read of the samples.
    benchmark::DoNotOptimize(sum);
    service.cancelRecording();
}

}  // namespace

// Manual time makes the library use the seconds passed to SetIterationTime, also when it decides
// how many iterations fill 3 s.
BENCHMARK(BM_PlayMessageToFirstPlaying)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_BareMpvLoadAndStart)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);
BENCHMARK(BM_RecorderLevelTick)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deletes still queued after the last benchmark are carried out while the application object
    // exists.
    drainDeletes();
    return 0;
}
