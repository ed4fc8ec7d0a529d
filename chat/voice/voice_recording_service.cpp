/*
 * Records a voice note from the microphone to a WAV file, sends out waveform samples and the
 * running length meanwhile, then checks the file and, if set up so, encodes it to M4A. Starting
 * sets the path, the flags and a timer whose ticks each arm the next; stopping undoes these, waits
 * one tick, validates the file and answers with a path or none. Cancelling deletes the file
 * without an answer. The steps after a stop run late, so they compare `path_` with their own file
 * before changing it.
 */
#include "chat/voice/voice_recording_service.h"

#include "base/workers/worker_pool.h"
#include "chat/media_module/media_module.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/status_clock.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"
#include "chat/voice/voice_note_encoder.h"
#include "chat/voice/voice_recording_active.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace orvo::chat {

namespace {

const QString kAlready = QStringLiteral("Already recording");
const QString kNoMicrophone = QStringLiteral("No microphone detected");

double clampDisplay(double v) { return std::clamp(v, 0.05, 1.0); }

}  // namespace

VoiceRecordingActive& VoiceRecordingActive::instance()
{
    // Never deleted, so no destructor runs during static teardown, when the application object may
    // be gone.
    static auto* active = new VoiceRecordingActive;
    return *active;
}

// Derives the size a recording should have from its length. 5000 ms gives 5 s, 5 * 4000 + 4000 =
// 24000 bytes expected and 30% of that, 7200, as the floor. An unknown length counts as 1 s: 8000
// and 2400. Even 0 ms gives 1200, so the 1000 applies only if the clock went backwards.
VoiceRecordingService::SizeCheck VoiceRecordingService::sizeCheck(std::optional<qint64> recordedMs)
{
    SizeCheck check;
    check.seconds = recordedMs ? double(*recordedMs) / 1000.0 : 1.0;
    check.minExpected = qint64(check.seconds * 4000.0) + 4000;
    check.corruptFloor = std::max<qint64>(1000, std::llround(double(check.minExpected) * 0.3));
    return check;
}

// Maps a level in decibels to a bar height by straight lines that meet at -20, -40 and -60: -30
// gives 0.5 + 0.3 * 10 / 20 = 0.65, and -20 gives 0.8 from either side. Levels above 0 are cut to
// 1.0; an infinite or NaN level shows as 0.05.
double VoiceRecordingService::levelDisplayValue(double L)
{
    double v;
    if (!std::isfinite(L))
        v = 0.05;
    else if (L > -20)
        v = 0.8 + 0.2 * (L + 20) / 20;
    else if (L > -40)
        v = 0.5 + 0.3 * (L + 40) / 20;
    else if (L > -60)
        v = 0.2 + 0.3 * (L + 60) / 20;
    else if (L > -80)
        v = 0.05 + 0.15 * (L + 80) / 20;
    else
        v = 0.05 + 0.05 * std::max(0.0, (L + 160) / 80);
    return clampDisplay(v);
}

VoiceRecordingService::VoiceRecordingService(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies))
{
    // Only gaps are filled, so a recorder or flag passed in is kept. A missing clock or random
    // source is replaced at each use instead.
    if (!deps_.recorder) deps_.recorder = media::makeMicrophoneRecorder();
    if (!deps_.active) deps_.active = &VoiceRecordingActive::instance();
}

VoiceRecordingService::~VoiceRecordingService() = default;

VoiceRecordingService& VoiceRecordingService::instance()
{
    static auto* service = new VoiceRecordingService(Dependencies{});
    return *service;
}

StatusClock& VoiceRecordingService::clock() const { return deps_.clock ? *deps_.clock : StatusClock::system(); }

double VoiceRecordingService::random() const
{
    return deps_.random ? deps_.random() : QRandomGenerator::global()->generateDouble();
}

QString VoiceRecordingService::voiceFolder()
{
    // The chat's own media folder, not the user's shared documents: a note is
    // private until sent, and the player only takes notes from there. Another
    // login's media folder means another voice folder.
    const QString documents = deps_.documentsPath.isEmpty() ? MediaPathResolver::documentsPath() : deps_.documentsPath;
    const QString folder = documents + QStringLiteral("/voice_messages");
    // Comparing paths, not just testing for a cached one, is what makes a changed documents path
    // create its own folder.
    if (folder_ == folder) return folder_;
    MediaPathResolver::privateFolder(folder);
    // `startRecording` catches this and turns it into its general failure text.
    if (!QFileInfo(folder).isDir()) throw std::runtime_error("cannot create " + folder.toStdString());
    folder_ = folder;
    return folder_;
}

// Returns none once recording runs, otherwise the text of the failure.
std::optional<QString> VoiceRecordingService::startRecording()
{
    QElapsedTimer call;
    call.start();
    Logger::info(QStringLiteral("RECORDING_TIMING: === startRecording() BEGIN ==="));
    // Returns before any state is touched, so the recording under way goes on undisturbed.
    if (recording_) {
        Logger::debug(kAlready);
        return kAlready;
    }
    // Raised before the slow steps, so each failing exit below has to lower it again.
    deps_.active->set(true);
    try {
        const QString folder = voiceFolder();
        Logger::info(QStringLiteral("RECORDING_TIMING: voiceDir ready at %1ms").arg(call.elapsed()));
        path_ = QStringLiteral("%1/voice_%2.wav").arg(folder).arg(clock().nowMs());
        // Nothing has been started yet, so the path and the flag are all there is to undo, and no
        // state change is sent.
        if (!deps_.recorder->hasInputDevice()) {
            Logger::info(QStringLiteral("RECORDING: No microphone detected"));
            path_.reset();
            deps_.active->set(false);
            return kNoMicrophone;
        }
        QElapsedTimer start;
        start.start();
        // Thrown so that a recorder error takes the same way out as a folder error, through
        // `failReset`.
        if (auto error = deps_.recorder->start(*path_, RecordingSettings{})) throw std::runtime_error(error->toStdString());
        Logger::info(QStringLiteral("RECORDING_TIMING: recorder.start() took %1ms").arg(start.elapsed()));
        recording_ = true;
        startMs_ = clock().nowMs();
        samples_.clear();
        emit recordingStateChanged(true);
        startLevelSampling();
        Logger::info(QStringLiteral("RECORDING_TIMING: === TOTAL took %1ms ===").arg(call.elapsed()));
        Logger::debug(QStringLiteral("Started recording to: ") + *path_);
        return std::nullopt;
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        Logger::debug(QStringLiteral("Error starting recording: ") + error);
        failReset();
        // The recorder's own text goes to the log; its wording decides here which of two fixed
        // messages the caller gets.
        if (error.contains(QLatin1String("No audio recording device")) || error.contains(QLatin1String("no device")))
            return kNoMicrophone;
        return QStringLiteral("Could not start recording");
    }
}

// Sends `false` even when the start failed before any `true`, so listeners must accept a repeated
// value.
void VoiceRecordingService::failReset()
{
    recording_ = false;
    startMs_.reset();
    stopLevelSampling();
    emit recordingStateChanged(false);
    path_.reset();
    deps_.active->set(false);
}

void VoiceRecordingService::startLevelSampling()
{
    stopLevelSampling();
    ticks_ = 0;
    levelTimer_ = clock().start(kTickMs, this, [this] { onTick(); });
}

void VoiceRecordingService::stopLevelSampling() { levelTimer_.reset(); }

void VoiceRecordingService::onTick()
{
    // A tick that comes after the recording ended must not arm another.
    if (!recording_) return stopLevelSampling();
    levelTimer_ = clock().start(kTickMs, this, [this] { onTick(); });
    ++ticks_;
    const auto level = deps_.recorder->levelDbfs();
    // Without a reading the bar still moves: a random value from 0 to 1 gives a height from 0.2 to
    // 0.5.
    if (!level) return pushSample(0.2 + 0.3 * random());
    // Adds up to 0.01 either way, so 0.65 lands between 0.64 and 0.66. The second clamp is needed
    // because this can pass the limits.
    pushSample(clampDisplay(levelDisplayValue(*level) + (random() - 0.5) * 0.02));
    if (ticks_ % 10 != 0) return;
    // Each whole second in the log, so a recording's length can be followed beside the program.
    Logger::info(QStringLiteral("RECORDING: %1 s").arg(ticks_ / 10));
    // Counted in ticks, not read from the clock, so late ticks make it lag behind the length
    // `stopRecording` measures.
    emit durationChanged(qint64(ticks_) * kTickMs);
}

void VoiceRecordingService::pushSample(double value)
{
    // The oldest samples drop out at the limit, and listeners get the whole window each time, not
    // just the new value.
    samples_.append(value);
    while (samples_.size() > kMaxSamples) samples_.removeFirst();
    emit amplitudesChanged(samples_);
}

// Ends the recording and hands `done` a path or none. With nothing recording, or no file from the
// recorder, the answer comes before this returns; otherwise after the check and any encoding.
void VoiceRecordingService::stopRecording(QObject* context, std::function<void(std::optional<QString>)> done)
{
    // Turns null when the context is destroyed. A null context passed in counts the same: the
    // finished file is deleted.
    QPointer<QObject> guard(context);
    const auto answer = [this, guard, done](std::optional<QString> path) {
        if (guard && done) return done(std::move(path));
        // Nobody left to send it: the note goes rather than stay behind unseen.
        if (!path) return;
        QFile::remove(*path);
        if (path_ == path) path_.reset();
        Logger::debug(QStringLiteral("Deleted a recording nobody took: ") + *path);
    };
    if (!recording_) {
        Logger::debug(QStringLiteral("Not currently recording"));
        deps_.active->set(false);
        return answer(std::nullopt);
    }
    std::optional<qint64> recordedMs;
    // Measured before the recorder is stopped, so the time that takes does not raise the expected
    // size.
    if (startMs_) recordedMs = clock().nowMs() - *startMs_;
    startMs_.reset();
    stopLevelSampling();
    const auto path = deps_.recorder->stop();
    recording_ = false;
    deps_.active->set(false);
    emit recordingStateChanged(false);
    if (!path) {
        Logger::debug(QStringLiteral("Recorder returned null path"));
        // What the recorder began (a header, part of the samples) is no note.
        if (path_ && QFile::remove(*path_)) Logger::debug(QStringLiteral("Deleted the unfinished recording: ") + *path_);
        path_.reset();
        return answer(std::nullopt);
    }
    Logger::debug(QStringLiteral("Stopped recording. Validating file at: ") + *path);
    const SizeCheck check = sizeCheck(recordedMs);
    Logger::info(QStringLiteral("RECORDING_VALIDATE: duration=%1s, minExpected=%2 bytes (corruptFloor=%3)")
                     .arg(check.seconds, 0, 'f', 1)
                     .arg(check.minExpected)
                     .arg(check.corruptFloor));
    // A moment for the recorder's last write to reach the file.
    std::erase_if(pendingChecks_, [](const PendingCheck& p) { return *p.fired; });
    // The callback only marks itself as fired; its entry stays until a later stop prunes it.
    // Keeping a list lets a second recording be stopped while the first one's check still waits.
    auto fired = std::make_shared<bool>(false);
    auto timer = clock().start(kTickMs, this, [this, fired, path = *path, check, answer] {
        *fired = true;
        const std::optional<QString> kept = validate(path, check);
        // Without encoding, the checked WAV itself is the answer.
        if (!kept || !deps_.encodeToM4a) return answer(kept);
        encodeAndAnswer(*kept, answer);
    });
    pendingChecks_.push_back({std::move(timer), fired});
}

void VoiceRecordingService::encodeAndAnswer(const QString& wav, const std::function<void(std::optional<QString>)>& answer)
{
    const QString m4a = VoiceNoteEncoder::m4aPathFor(wav);
    QElapsedTimer took;
    took.start();
    // Encoding blocks, so it runs on a pool thread; the continuation then works on the service's
    // own state.
    whenDone(QtConcurrent::run(orvo::workerPool(), [wav, m4a] { return VoiceNoteEncoder::encode(wav, m4a); }), this,
             [this, wav, m4a, answer, took](QFuture<std::optional<QString>> done) {
                 std::optional<QString> failure;
                 try {
                     // `result` rethrows what the worker threw, so an exception ends as failure
                     // text like a reported error.
                     failure = done.result();
                 } catch (const std::exception& error) {
                     failure = QString::fromUtf8(error.what());
                 }
                 // The WAV goes whether or not encoding worked, so a failed note cannot be encoded
                 // again.
                 QFile::remove(wav);
                 // Follows the note to its new file, unless a newer recording has already taken
                 // `path_`.
                 if (path_ == wav) path_ = failure ? std::nullopt : std::optional(m4a);
                 if (failure) {
                     Logger::error(QStringLiteral("RECORDING: the note could not be encoded: ") + *failure);
                     return answer(std::nullopt);
                 }
                 Logger::info(QStringLiteral("RECORDING: encoded to AAC in %1 ms: %2").arg(took.elapsed()).arg(m4a));
                 answer(m4a);
             });
}

// Gives the path back if the file is large enough; otherwise deletes the file and returns none.
std::optional<QString> VoiceRecordingService::validate(const QString& path, const SizeCheck& check)
{
    const QFileInfo file(path);
    // A newer recording may have started meanwhile; its path stays.
    const auto forget = [this, &path] {
        if (path_ == path) path_.reset();
    };
    if (!file.exists()) {
        forget();
        return std::nullopt;
    }
    // Only the floor decides; the expected size is just logged. For a 5 s recording, 10000 bytes
    // pass although 24000 were expected, while 6000 fall below 7200 and are deleted.
    if (file.size() >= check.corruptFloor) return path;
    Logger::error(QStringLiteral("RECORDING_VALIDATE: CORRUPT WAV file! Size=%1 bytes, floor=%2 for %3s recording.")
                      .arg(file.size())
                      .arg(check.corruptFloor)
                      .arg(check.seconds, 0, 'f', 1));
    QFile::remove(path);
    forget();
    return std::nullopt;
}

void VoiceRecordingService::cancelRecording()
{
    // Only the flag is lowered here; a note already stopped keeps its pending check and its
    // answer.
    if (!recording_) return deps_.active->set(false);
    stopLevelSampling();
    (void)deps_.recorder->stop();
    recording_ = false;
    startMs_.reset();
    deps_.active->set(false);
    if (path_ && QFileInfo::exists(*path_)) {
        QFile::remove(*path_);
        Logger::debug(QStringLiteral("Deleted cancelled recording: ") + *path_);
    }
    path_.reset();
    samples_.clear();
    // Sent last, so listeners find the path, the samples and the flags already cleared.
    emit recordingStateChanged(false);
}

}  // namespace orvo::chat
