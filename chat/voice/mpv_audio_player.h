// The audio player over libmpv (in the media module, loaded by the first
// player): one mpv core per note, no video, no configuration files or scripts.
// mpv wakes this object from its own threads; the events are drained on the
// object's thread (the UI thread), so every feed arrives there.
#pragma once

#include "chat/voice/audio_player.h"

struct mpv_handle;
struct mpv_event;

namespace orvo::media {
struct LoadedMediaModule;
struct MpvCalls;
}  // namespace orvo::media

namespace orvo::chat {

class MpvAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    // `audioOutput` is mpv's "ao" option ("null" in tests); empty: mpv's choice.
    explicit MpvAudioPlayer(const QString& audioOutput = {}, QObject* parent = nullptr);
    // Over `module` instead of the process's media module.
    MpvAudioPlayer(const media::LoadedMediaModule& module, const QString& audioOutput, QObject* parent = nullptr);
    ~MpvAudioPlayer() override;

    // Whether the core started; a player without one fails every operation
    // with unavailable()'s text.
    [[nodiscard]] bool valid() const { return mpv_ != nullptr; }
    // "Voice playback is not available: <why>" for a player without a core.
    [[nodiscard]] QString unavailable() const { return unavailable_; }

    void load(const QString& path, LoadDone done) override;
    [[nodiscard]] std::optional<QString> setSpeed(double speed) override;
    [[nodiscard]] std::optional<QString> seek(qint64 positionMs) override;
    [[nodiscard]] std::optional<QString> play() override;
    [[nodiscard]] std::optional<QString> pause() override;
    [[nodiscard]] std::optional<QString> stop() override;

    [[nodiscard]] bool playing() const override { return playing_; }
    [[nodiscard]] AudioProcessingState processingState() const override { return state_; }

private:
    static void wakeup(void* self);
    void drainEvents();
    void handle(const mpv_event& event);
    void onPropertyChange(const mpv_event& event);
    void onEndFile(const mpv_event& event);
    void finishLoad(const Loaded& loaded);
    void setState(bool playing, AudioProcessingState state);
    [[nodiscard]] std::optional<QString> setFlag(const char* name, bool on);
    [[nodiscard]] std::optional<QString> failure(int code, const char* what) const;

    const media::MpvCalls* api_ = nullptr;
    mpv_handle* mpv_ = nullptr;
    QString unavailable_;
    LoadDone pendingLoad_;
    bool paused_ = true;
    bool playing_ = false;
    bool drainPosted_ = false;
    AudioProcessingState state_ = AudioProcessingState::idle;
};

}  // namespace orvo::chat
