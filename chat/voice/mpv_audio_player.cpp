#include "chat/voice/mpv_audio_player.h"

#include "chat/voice/mpv_locked_down.h"

#include <QMetaObject>
#include <QThreadPool>

#include <mpv/client.h>

#include <cmath>

namespace orvo::chat {

namespace {

enum Observed : uint64_t { kTimePos = 1, kDuration, kPause, kPausedForCache };

std::optional<qint64> msOf(const mpv_event_property& property)
{
    if (property.format != MPV_FORMAT_DOUBLE || !property.data) return std::nullopt;
    const double seconds = *static_cast<double*>(property.data);
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    return static_cast<qint64>(std::llround(seconds * 1000.0));
}

}  // namespace

MpvAudioPlayer::MpvAudioPlayer(const QString& audioOutput, QObject* parent) : AudioPlayer(parent)
{
    mpv_handle* mpv = mpv_create();
    if (!mpv) return;
    lockDownMpv(mpv);
    const auto set = [mpv](const char* name, const char* value) { mpv_set_option_string(mpv, name, value); };
    set("vid", "no");
    set("audio-display", "no");
    set("idle", "yes");
    set("pause", "yes");
    set("keep-open", "no");
    if (!audioOutput.isEmpty()) set("ao", audioOutput.toUtf8().constData());
    if (mpv_initialize(mpv) < 0) {
        mpv_terminate_destroy(mpv);
        return;
    }
    mpv_ = mpv;
    mpv_observe_property(mpv_, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(mpv_, &MpvAudioPlayer::wakeup, this);
}

MpvAudioPlayer::~MpvAudioPlayer()
{
    if (!mpv_) return;
    // After this returns no mpv thread calls wakeup(); posted drains die with us.
    mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
    // Closing the audio output can take a while: not on the UI thread.
    mpv_handle* mpv = mpv_;
    QThreadPool::globalInstance()->start([mpv] { mpv_terminate_destroy(mpv); });
}

void MpvAudioPlayer::wakeup(void* self)
{
    auto* player = static_cast<MpvAudioPlayer*>(self);
    QMetaObject::invokeMethod(player, [player] { player->drainEvents(); }, Qt::QueuedConnection);
}

void MpvAudioPlayer::drainEvents()
{
    while (mpv_) {
        const mpv_event* event = mpv_wait_event(mpv_, 0);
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
        if (mpv_get_property(mpv_, "duration", MPV_FORMAT_DOUBLE, &seconds) >= 0 && std::isfinite(seconds) && seconds > 0)
            duration = static_cast<qint64>(std::llround(seconds * 1000.0));
        setState(!paused_, AudioProcessingState::ready);
        finishLoad({true, duration, {}});
        break;
    }
    case MPV_EVENT_END_FILE:
        onEndFile(event);
        break;
    case MPV_EVENT_COMMAND_REPLY:
        if (event.error < 0) finishLoad({false, std::nullopt, QString::fromUtf8(mpv_error_string(event.error))});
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
        if (const auto ms = msOf(property); ms && state_ == AudioProcessingState::ready) emit positionChanged(*ms);
        break;
    case kDuration:
        emit durationChanged(msOf(property));
        break;
    case kPause:
        if (property.format == MPV_FORMAT_FLAG && property.data) {
            paused_ = *static_cast<int*>(property.data) != 0;
            if (state_ == AudioProcessingState::ready || state_ == AudioProcessingState::buffering)
                setState(!paused_, state_);
        }
        break;
    case kPausedForCache:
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
    if (end.reason == MPV_END_FILE_REASON_ERROR) {
        const QString error = QString::fromUtf8(mpv_error_string(end.error));
        if (pendingLoad_) return finishLoad({false, std::nullopt, error});
        setState(false, AudioProcessingState::idle);
        emit playbackFailed(error);
        return;
    }
    if (pendingLoad_) return finishLoad({false, std::nullopt, QStringLiteral("file could not be opened")});
    if (end.reason == MPV_END_FILE_REASON_EOF && state_ != AudioProcessingState::idle)
        setState(false, AudioProcessingState::completed);
}

void MpvAudioPlayer::finishLoad(const Loaded& loaded)
{
    if (!pendingLoad_) return;
    auto done = std::move(pendingLoad_);
    pendingLoad_ = nullptr;
    if (!loaded.ok) state_ = AudioProcessingState::idle;
    done(loaded);
}

void MpvAudioPlayer::setState(bool playing, AudioProcessingState state)
{
    if (playing == playing_ && state == state_) return;
    playing_ = playing;
    state_ = state;
    emit playerStateChanged(playing_, state_);
}

void MpvAudioPlayer::load(const QString& path, LoadDone done)
{
    if (!mpv_) return done({false, std::nullopt, QStringLiteral("audio engine unavailable")});
    pendingLoad_ = std::move(done);
    setState(false, AudioProcessingState::loading);
    const QByteArray file = mpvLocalFile(path);
    const char* command[] = {"loadfile", file.constData(), nullptr};
    if (const int code = mpv_command_async(mpv_, 0, command); code < 0)
        finishLoad({false, std::nullopt, QString::fromUtf8(mpv_error_string(code))});
}

std::optional<QString> MpvAudioPlayer::failure(int code, const char* what) const
{
    if (code >= 0) return std::nullopt;
    return QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QString::fromUtf8(mpv_error_string(code)));
}

std::optional<QString> MpvAudioPlayer::setFlag(const char* name, bool on)
{
    if (!mpv_) return QStringLiteral("audio engine unavailable");
    int flag = on ? 1 : 0;
    return failure(mpv_set_property(mpv_, name, MPV_FORMAT_FLAG, &flag), name);
}

std::optional<QString> MpvAudioPlayer::setSpeed(double speed)
{
    if (!mpv_) return QStringLiteral("audio engine unavailable");
    return failure(mpv_set_property(mpv_, "speed", MPV_FORMAT_DOUBLE, &speed), "speed");
}

std::optional<QString> MpvAudioPlayer::seek(qint64 positionMs)
{
    if (!mpv_) return QStringLiteral("audio engine unavailable");
    const QByteArray seconds = QByteArray::number(static_cast<double>(positionMs) / 1000.0, 'f', 3);
    const char* command[] = {"seek", seconds.constData(), "absolute", nullptr};
    return failure(mpv_command(mpv_, command), "seek");
}

std::optional<QString> MpvAudioPlayer::play() { return setFlag("pause", false); }

std::optional<QString> MpvAudioPlayer::pause() { return setFlag("pause", true); }

std::optional<QString> MpvAudioPlayer::stop()
{
    if (!mpv_) return std::nullopt;
    const char* command[] = {"stop", nullptr};
    return failure(mpv_command(mpv_, command), "stop");
}

}  // namespace orvo::chat
