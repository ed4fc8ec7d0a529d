/*
 * Keeps one AudioPlaybackState in step with the player from two sides. Player events are queued
 * and then turned into a state by apply(); play, pause and resume publish the expected state at
 * once and call the player afterwards, so a bubble reacts before the player has answered. Both
 * sides end in publish(), which stores the state before it emits. Since a queued event can land
 * after a newer command, apply() checks the message id or status before it lets some events
 * through. The speed class uses the same queued route for a plain double.
 */
#include "chat/voice/audio_playback.h"

#include "chat/services/status_clock.h"
#include "chat/state/provider_memory_manager.h"
#include "chat/utils/logger.h"
#include "chat/voice/voice_message_manager.h"
#include "chat/voice/voice_note_store.h"

#include <QHashFunctions>
#include <QPointer>

namespace orvo::chat {

namespace {

const QString kPlaybackKey = QStringLiteral("audio_playback");
const QString kResetKey = QStringLiteral("audio_playback_reset");
const QString kSpeedKey = QStringLiteral("playback_speed");

void logPlayback(const QString& text) { Logger::debug(QStringLiteral("AUDIO PROVIDER: ") + text); }

}  // namespace

// Leaves out nextMessageId because operator== does too: states that compare equal must hash equal.
size_t qHash(const AudioPlaybackState& state, size_t seed)
{
    return qHashMulti(seed, state.messageId.value_or(QString()), int(state.status), state.positionMs, state.durationMs,
                      state.error.value_or(QString()));
}

AudioPlayback::AudioPlayback(VoiceMessageManager& player, VoiceNoteStore* store, ProviderMemoryManager& registry,
                             QObject* parent)
    : QObject(parent), player_(player), store_(store), registry_(registry)
{
    registry_.registerProvider(kPlaybackKey);
    subscription_ = connect(&player_, &VoiceMessageManager::stateChanged, this, [this](const VoiceMessageState& event) {
        // The event is captured by value and this object through a QPointer, since the queued
        // update can run after the signal has returned or after the object is destroyed.
        queueStateUpdate(kPlaybackKey, [guard = QPointer<AudioPlayback>(this), event] {
            if (guard) guard->apply(event);
        });
    });
}

AudioPlayback::~AudioPlayback()
{
    disconnect(subscription_);
    registry_.unregisterProvider(kPlaybackKey);
}

void AudioPlayback::publish(const AudioPlaybackState& state)
{
    state_ = state;
    emit stateChanged(state_);
}

void AudioPlayback::apply(const VoiceMessageState& event)
{
    const QString& id = event.messageId;
    switch (event.type) {
    case VoiceMessageStateType::playing:
        // pause() publishes at once, so a playing event queued before it can land afterwards. For
        // the same note it then moves position and length but leaves the status paused; resume()
        // is what publishes playing again. A figure the event lacks keeps its old value.
        if (state_.status == AudioPlaybackStatus::paused && state_.messageId == id)
            return publish(state_.copyWith(event.positionMs.value_or(state_.positionMs),
                                           event.durationMs.value_or(state_.durationMs)));
        return publish(AudioPlaybackState::playing(id, event.positionMs.value_or(0), event.durationMs.value_or(0)));
    case VoiceMessageStateType::paused:
        return publish(AudioPlaybackState::paused(id, event.positionMs.value_or(0), event.durationMs.value_or(0)));
    case VoiceMessageStateType::stopped:
    case VoiceMessageStateType::completed:
        // An end reported for note A while B is shown is ignored, so a late event cannot blank the
        // note that replaced it.
        if (!state_.messageId || state_.messageId == id) publish(AudioPlaybackState::idle());
        return;
    case VoiceMessageStateType::seeking:
        // In the idle, error and autoPlayNext statuses there is no playback to move, so the event
        // is dropped.
        if (state_.status == AudioPlaybackStatus::playing || state_.status == AudioPlaybackStatus::paused)
            publish(state_.copyWith(event.positionMs.value_or(state_.positionMs),
                                    event.durationMs.value_or(state_.durationMs)));
        return;
    case VoiceMessageStateType::error:
        return publish(AudioPlaybackState::failed(id, event.error.value_or(QStringLiteral("Unknown error"))));
    case VoiceMessageStateType::autoPlayNext: {
        const QString next = event.nextMessageId.value_or(QString());
        logPlayback(QStringLiteral("Auto-play next: ") + next);
        publish(AudioPlaybackState::autoPlayNext(id, next));
        // The next bubble needs a moment to see the status before it goes.
        resetTimer_ = StatusClock::system().start(kResetDelayMs, this, [this] {
            queueStateUpdate(kResetKey, [guard = QPointer<AudioPlayback>(this)] {
                if (guard) guard->publish(AudioPlaybackState::idle());
            });
        });
        return;
    }
    }
}

std::optional<qint64> AudioPlayback::resumePositionMs(const std::optional<VoiceNoteRow>& row)
{
    if (!row || (row->type != QLatin1String("voice") && row->type != QLatin1String("audio"))) return std::nullopt;
    const qint64 p = row->maxPositionMs.value_or(0);
    const qint64 d = row->mediaDurationMs.value_or(0);
    // With a length of 10000 ms, a stored 300 is too near the start and 9600 is past the end limit
    // of 9500, so both start over, while 4000 resumes at 4000. An unknown length counts as 0 and
    // skips the end test. A known length of 1000 ms or less leaves no position to resume from.
    if (p < kNearEndMs || (d >= 1 && p >= d - kNearEndMs)) return std::nullopt;
    return p;
}

void AudioPlayback::playMessage(const QString& filePath, const QString& messageId)
{
    // Playing the note already shown keeps its position and length until the player reports, so
    // its progress does not drop to zero in between; another note starts at 0.
    const bool same = state_.messageId == messageId;
    publish(AudioPlaybackState::playing(messageId, same ? state_.positionMs : 0, same ? state_.durationMs : 0));
    logPlayback(QStringLiteral("Playing message ") + messageId);
    const auto play = [this, filePath, messageId](const std::optional<VoiceNoteRow>& row) {
        player_.playMessage(messageId, filePath, resumePositionMs(row));
    };
    if (!store_) return play(std::nullopt);
    // Both continuations take this object as context: they run on its thread and are dropped if it
    // is destroyed first. A failed lookup skips play, so the note shows the error and the player
    // is not started.
    store_->messageById(messageId)
        .then(this, play)
        .onFailed(this, [this, messageId](const std::exception& e) {
            const QString error = QString::fromUtf8(e.what());
            logPlayback(QStringLiteral("Error playing %1: %2").arg(messageId, error));
            publish(AudioPlaybackState::failed(messageId, error));
        });
}

void AudioPlayback::togglePlayback(const QString& filePath, const QString& messageId)
{
    if (state_.messageId == messageId && state_.status == AudioPlaybackStatus::playing) return pause();
    if (state_.messageId == messageId && state_.status == AudioPlaybackStatus::paused) return resume();
    // Reached for another note, and also for the same note in the error or autoPlayNext status,
    // which starts it afresh.
    playMessage(filePath, messageId);
}

void AudioPlayback::pause()
{
    if (!state_.messageId) return;
    logPlayback(QStringLiteral("Pausing ") + *state_.messageId);
    publish(AudioPlaybackState::paused(*state_.messageId, state_.positionMs, state_.durationMs));
    player_.pause();
}

void AudioPlayback::resume()
{
    if (!state_.messageId) return;
    logPlayback(QStringLiteral("Resuming ") + *state_.messageId);
    publish(AudioPlaybackState::playing(*state_.messageId, state_.positionMs, state_.durationMs));
    player_.resume();
}

void AudioPlayback::seekTo(qint64 positionMs)
{
    if (!state_.messageId) return;
    logPlayback(QStringLiteral("Seeking to %1ms").arg(positionMs));
    // Nothing is published here: the position shown changes when the player's own event comes back
    // through apply().
    player_.seekTo(positionMs);
}

CurrentPlaybackSpeed::CurrentPlaybackSpeed(VoiceMessageManager& player, ProviderMemoryManager& registry, QObject* parent)
    : QObject(parent), player_(player), registry_(registry), speed_(player.playbackSpeed())
{
    registry_.registerProvider(kSpeedKey);
    Logger::debug(QStringLiteral("SPEED PROVIDER: Building with initial speed %1").arg(speed_));
    connect(&player_, &VoiceMessageManager::speedChanged, this, [this](double speed) {
        Logger::debug(QStringLiteral("SPEED PROVIDER: Received speed change to %1x").arg(speed));
        queueStateUpdate(kSpeedKey, [guard = QPointer<CurrentPlaybackSpeed>(this), speed] {
            if (guard) guard->publish(speed);
        });
    });
}

CurrentPlaybackSpeed::~CurrentPlaybackSpeed() { registry_.unregisterProvider(kSpeedKey); }

void CurrentPlaybackSpeed::refreshSpeed()
{
    const double speed = player_.playbackSpeed();
    Logger::debug(QStringLiteral("SPEED PROVIDER: Force refresh to %1x").arg(speed));
    // The speed was read before queueing, so the update delivers the value from the time of the
    // call.
    queueStateUpdate(QStringLiteral("speed_refresh"), [guard = QPointer<CurrentPlaybackSpeed>(this), speed] {
        if (guard) guard->publish(speed);
    });
}

void CurrentPlaybackSpeed::publish(double speed)
{
    speed_ = speed;
    emit speedChanged(speed);
}

}  // namespace orvo::chat
