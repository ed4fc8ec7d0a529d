/*
 * Drives an mpv handle as an AudioPlayer. Commands go to mpv from the object's own thread, and
 * news comes back the other way: mpv's wakeup is posted to that thread, drainEvents() empties the
 * event queue, and handle() turns events into state changes, signals or the end of a pending load.
 * Whether it plays is therefore taken from what mpv reports, not from what was asked. If the
 * engine cannot be set up, the methods check for the absent handle and answer without it.
 */
#include "chat/voice/mpv_audio_player.h"

#include "base/workers/worker_pool.h"
#include "chat/media_module/media_module.h"
#include "chat/utils/logger.h"
#include "chat/voice/mpv_locked_down.h"

#include <QMetaObject>
#include <QThreadPool>

#include <cmath>

namespace orvo::chat {

namespace {

enum Observed : uint64_t { kTimePos = 1, kDuration, kPause, kPausedForCache };

std::optional<qint64> msOf(const mpv_event_property& property)
{
    // mpv reports a property that has no value, such as the duration with no file open, without a
    // double; that becomes none here. Otherwise 1.2346 s rounds to 1235 ms.
    if (property.format != MPV_FORMAT_DOUBLE || !property.data) return std::nullopt;
    const double seconds = *static_cast<double*>(property.data);
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    return static_cast<qint64>(std::llround(seconds * 1000.0));
}

}  // namespace

MpvAudioPlayer::MpvAudioPlayer(const QString& audioOutput, QObject* parent)
    : MpvAudioPlayer(media::mediaModule(), audioOutput, parent)
{
}

MpvAudioPlayer::MpvAudioPlayer(const media::LoadedMediaModule& module, const QString& audioOutput, QObject* parent)
    : AudioPlayer(parent)
{
    const auto notAvailable = [this](const QString& why) {
        unavailable_ = QStringLiteral("Voice playback is not available: ") + why;
        Logger::error(unavailable_);
    };
    if (!module.api) {
        notAvailable(module.error);
        return;
    }
    api_ = &module.api->mpv;
    mpv_handle* mpv = api_->create();
    if (!mpv) {
        notAvailable(QStringLiteral("the audio engine did not start"));
        return;
    }
    lockDownMpv(*api_, mpv);
    // idle keeps mpv running with no file loaded, pause makes a file load without starting to
    // sound, and keep-open=no lets the end of a file arrive as an end-file event, which
    // onEndFile() needs to report completion.
    const auto set = [this, mpv](const char* name, const char* value) { api_->setOptionString(mpv, name, value); };
    set("vid", "no");
    set("audio-display", "no");
    set("idle", "yes");
    set("pause", "yes");
    set("keep-open", "no");
    if (!audioOutput.isEmpty()) set("ao", audioOutput.toUtf8().constData());
    // The handle is still local at this point, so a failed start destroys it here and the
    // destructor finds nothing to close.
    if (const int code = api_->initialize(mpv); code < 0) {
        api_->terminateDestroy(mpv);
        notAvailable(QString::fromUtf8(api_->errorString(code)));
        return;
    }
    mpv_ = mpv;
    api_->observeProperty(mpv_, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    api_->observeProperty(mpv_, kDuration, "duration", MPV_FORMAT_DOUBLE);
    api_->observeProperty(mpv_, kPause, "pause", MPV_FORMAT_FLAG);
    api_->observeProperty(mpv_, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    api_->setWakeupCallback(mpv_, &MpvAudioPlayer::wakeup, this);
}

MpvAudioPlayer::~MpvAudioPlayer()
{
    if (!mpv_) return;
    // After this returns no mpv thread calls wakeup(); posted drains die with us.
    api_->setWakeupCallback(mpv_, nullptr, nullptr);
    // Closing the audio output can take a while: not on the UI thread.
    mpv_handle* mpv = mpv_;
    // The task captures the function pointer and the handle but not this, because the player is
    // already gone when the worker runs it.
    orvo::workerPool()->start([destroy = api_->terminateDestroy, mpv] { destroy(mpv); });
}

void MpvAudioPlayer::wakeup(void* self)
{
    auto* player = static_cast<MpvAudioPlayer*>(self);
    // mpv calls this from its own threads and forbids calls into its API from the callback, so the
    // work is posted to the player's thread.
    QMetaObject::invokeMethod(player, [player] { player->drainEvents(); }, Qt::QueuedConnection);
}

void MpvAudioPlayer::drainEvents()
{
    // One wakeup can stand for several events, so the queue is read until it is empty; the timeout
    // of 0 keeps the wait from blocking the thread. An event is valid until the next waitEvent
    // call, hence it is handled before the loop goes on.
    while (mpv_) {
        const mpv_event* event = api_->waitEvent(mpv_, 0);
        if (!event || event->event_id == MPV_EVENT_NONE) return;
        handle(*event);
    }
}

void MpvAudioPlayer::handle(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        onPropertyChange(event);
        break;
    case MPV_EVENT_FILE_LOADED: {
        double seconds = 0;
        std::optional<qint64> duration;
        if (api_->getProperty(mpv_, "duration", MPV_FORMAT_DOUBLE, &seconds) >= 0 && std::isfinite(seconds) && seconds > 0)
            duration = static_cast<qint64>(std::llround(seconds * 1000.0));
        // Ready is set before the load finishes, so the callback already sees the new state and
        // can seek or play.
        setState(!paused_, AudioProcessingState::ready);
        finishLoad({true, duration, {}});
        break;
    }
    case MPV_EVENT_END_FILE:
        onEndFile(event);
        break;
    case MPV_EVENT_COMMAND_REPLY:
        // A successful reply means just that mpv accepted the command; the load is finished by the
        // file-loaded event. The loadfile command is the one sent asynchronously, so an error here
        // belongs to it.
        if (event.error < 0) finishLoad({false, std::nullopt, QString::fromUtf8(api_->errorString(event.error))});
        break;
    default:
        break;
    }
}

void MpvAudioPlayer::onPropertyChange(const mpv_event& event)
{
    const auto& property = *static_cast<const mpv_event_property*>(event.data);
    switch (event.reply_userdata) {
    case kTimePos:
        // Positions that arrive while loading, buffering or after the end are dropped.
        if (const auto ms = msOf(property); ms && state_ == AudioProcessingState::ready) emit positionChanged(*ms);
        break;
    case kDuration:
        emit durationChanged(msOf(property));
        break;
    case kPause:
        if (property.format == MPV_FORMAT_FLAG && property.data) {
            // Recorded in any state, but announced just in ready and buffering: a change during
            // loading is picked up by the file-loaded event.
            paused_ = *static_cast<int*>(property.data) != 0;
            if (state_ == AudioProcessingState::ready || state_ == AudioProcessingState::buffering)
                setState(!paused_, state_);
        }
        break;
    case kPausedForCache:
        // Without the state checks, a report of "not waiting" would turn an idle, loading or
        // completed player into a ready one.
        if (property.format == MPV_FORMAT_FLAG && property.data && state_ != AudioProcessingState::idle &&
            state_ != AudioProcessingState::completed && state_ != AudioProcessingState::loading) {
            const bool waiting = *static_cast<int*>(property.data) != 0;
            setState(!paused_, waiting ? AudioProcessingState::buffering : AudioProcessingState::ready);
        }
        break;
    default:
        break;
    }
}

void MpvAudioPlayer::onEndFile(const mpv_event& event)
{
    const auto& end = *static_cast<const mpv_event_end_file*>(event.data);
    // The same error takes one of two ways: to the load callback while a load is pending, or, once
    // the file had loaded, to playbackFailed after the state has become idle.
    if (end.reason == MPV_END_FILE_REASON_ERROR) {
        const QString error = QString::fromUtf8(api_->errorString(end.error));
        if (pendingLoad_) return finishLoad({false, std::nullopt, error});
        setState(false, AudioProcessingState::idle);
        emit playbackFailed(error);
        return;
    }
    if (pendingLoad_) return finishLoad({false, std::nullopt, QStringLiteral("file could not be opened")});
    // An end caused by stop() has another reason and does not count as completed.
    if (end.reason == MPV_END_FILE_REASON_EOF && state_ != AudioProcessingState::idle)
        setState(false, AudioProcessingState::completed);
}

void MpvAudioPlayer::finishLoad(const Loaded& loaded)
{
    if (!pendingLoad_) return;
    // The callback is moved out and the member cleared before the call, so the callback may start
    // a new load without having it wiped afterwards. With the member empty, a second outcome of
    // the same load finds nothing to run.
    auto done = std::move(pendingLoad_);
    pendingLoad_ = nullptr;
    // Set without a signal: the caller learns of the failure through the callback.
    if (!loaded.ok) state_ = AudioProcessingState::idle;
    done(loaded);
}

void MpvAudioPlayer::setState(bool playing, AudioProcessingState state)
{
    // mpv can report the same facts through several events; a repeat emits nothing.
    if (playing == playing_ && state == state_) return;
    playing_ = playing;
    state_ = state;
    emit playerStateChanged(playing_, state_);
}

void MpvAudioPlayer::load(const QString& path, LoadDone done)
{
    if (!mpv_) return done({false, std::nullopt, unavailable_});
    // Stored before the command is sent, since finishLoad() needs it even when mpv refuses the
    // command at once. In that case, as with no engine, the callback runs before load() returns.
    pendingLoad_ = std::move(done);
    setState(false, AudioProcessingState::loading);
    const QByteArray file = mpvLocalFile(path);
    const char* command[] = {"loadfile", file.constData(), nullptr};
    if (const int code = api_->commandAsync(mpv_, 0, command); code < 0)
        finishLoad({false, std::nullopt, QString::fromUtf8(api_->errorString(code))});
}

std::optional<QString> MpvAudioPlayer::failure(int code, const char* what) const
{
    // Negative codes are mpv's errors, so zero and above count as success.
    if (code >= 0) return std::nullopt;
    return QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QString::fromUtf8(api_->errorString(code)));
}

std::optional<QString> MpvAudioPlayer::setFlag(const char* name, bool on)
{
    if (!mpv_) return unavailable_;
    int flag = on ? 1 : 0;
    return failure(api_->setProperty(mpv_, name, MPV_FORMAT_FLAG, &flag), name);
}

std::optional<QString> MpvAudioPlayer::setSpeed(double speed)
{
    if (!mpv_) return unavailable_;
    return failure(api_->setProperty(mpv_, "speed", MPV_FORMAT_DOUBLE, &speed), "speed");
}

std::optional<QString> MpvAudioPlayer::seek(qint64 positionMs)
{
    if (!mpv_) return unavailable_;
    // mpv takes seconds: 12345 ms is sent as "12.345". QByteArray::number writes a point whatever
    // the locale.
    const QByteArray seconds = QByteArray::number(static_cast<double>(positionMs) / 1000.0, 'f', 3);
    const char* command[] = {"seek", seconds.constData(), "absolute", nullptr};
    return failure(api_->command(mpv_, command), "seek");
}

// Success means that mpv took the property; playing() changes later, when the observed pause value
// comes back.
std::optional<QString> MpvAudioPlayer::play() { return setFlag("pause", false); }

std::optional<QString> MpvAudioPlayer::pause() { return setFlag("pause", true); }

std::optional<QString> MpvAudioPlayer::stop()
{
    // With no engine there is nothing to stop, so this counts as success, unlike the other
    // commands, which answer with the reason.
    if (!mpv_) return std::nullopt;
    const char* command[] = {"stop", nullptr};
    return failure(api_->command(mpv_, command), "stop");
}

}  // namespace orvo::chat
