// The voice bubbles' view of playback: mirrors the player's events into one
// `AudioPlaybackState` through the update queue (a burst lands after the
// current frame, in order), decides where a note resumes, and forwards play,
// pause, resume and seek. `CurrentPlaybackSpeed` mirrors the player's speed.
// Both live on the UI thread while some bubble watches them.
#pragma once

#include "chat/state/state_synchronization_utils.h"
#include "chat/voice/audio_playback_state.h"
#include "chat/voice/voice_message_state.h"

#include <QMetaObject>
#include <QObject>

#include <memory>

namespace orvo::chat {

class ProviderMemoryManager;
class StatusTimer;
class VoiceMessageManager;
class VoiceNoteStore;
struct VoiceNoteRow;

class AudioPlayback final : public QObject, private StateSynchronizationMixin {
    Q_OBJECT
public:
    static constexpr qint64 kResetDelayMs = 100;
    static constexpr qint64 kNearEndMs = 500;

    // All three must outlive it; `store` may be none (every note from the start).
    AudioPlayback(VoiceMessageManager& player, VoiceNoteStore* store, ProviderMemoryManager& registry,
                  QObject* parent = nullptr);
    ~AudioPlayback() override;

    // Where a stored note resumes; none: from the beginning.
    [[nodiscard]] static std::optional<qint64> resumePositionMs(const std::optional<VoiceNoteRow>& row);

    [[nodiscard]] const AudioPlaybackState& state() const { return state_; }
    void playMessage(const QString& filePath, const QString& messageId);
    void togglePlayback(const QString& filePath, const QString& messageId);
    void pause();
    void resume();
    void seekTo(qint64 positionMs);

signals:
    void stateChanged(const orvo::chat::AudioPlaybackState& state);

private:
    void apply(const VoiceMessageState& event);
    void publish(const AudioPlaybackState& state);

    VoiceMessageManager& player_;
    VoiceNoteStore* store_;
    ProviderMemoryManager& registry_;
    QMetaObject::Connection subscription_;
    std::unique_ptr<StatusTimer> resetTimer_;
    AudioPlaybackState state_;
};

class CurrentPlaybackSpeed final : public QObject, private StateSynchronizationMixin {
    Q_OBJECT
public:
    CurrentPlaybackSpeed(VoiceMessageManager& player, ProviderMemoryManager& registry, QObject* parent = nullptr);
    ~CurrentPlaybackSpeed() override;

    [[nodiscard]] double speed() const { return speed_; }
    void refreshSpeed();

signals:
    void speedChanged(double speed);

private:
    void publish(double speed);

    VoiceMessageManager& player_;
    ProviderMemoryManager& registry_;
    double speed_;
};

}  // namespace orvo::chat
