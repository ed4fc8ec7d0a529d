// The one player of voice notes: plays one note at a time through an audio
// player, publishes every change as a `VoiceMessageState`, keeps the global
// speed (0.5, 1.0, 1.5 or 2.0), stores how far each note was heard, decrypts a
// note left encrypted on receipt, and at a note's end asks the open
// conversation for the next one. Lives on the UI thread; the process-wide
// instance is made on first use and never destroyed, tests make their own.
#pragma once

#include "chat/voice/audio_player.h"
#include "chat/voice/voice_message_state.h"

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

namespace orvo::chat {

class StatusClock;
class VoiceFileDecryptor;
class VoiceNoteStore;
struct VoiceNoteRow;

class VoiceMessageManager : public QObject {
    Q_OBJECT
public:
    // The next voice note after a message, or none.
    using NextNoteCallback = std::function<QFuture<std::optional<QString>>(const QString& messageId)>;
    struct Dependencies {
        AudioPlayerFactory makePlayer;
        VoiceNoteStore* store = nullptr;          // none: nothing is read or stored
        VoiceFileDecryptor* decryptor = nullptr;  // none: encrypted files fail
        QSettings* preferences = nullptr;         // none: the program's QSettings
        StatusClock* clock = nullptr;             // none: the wall clock
    };
    static constexpr const char* kSpeedKey = "voice_playback_speed";
    static constexpr qint64 kPersistIntervalMs = 2000;

    explicit VoiceMessageManager(Dependencies dependencies, QObject* parent = nullptr);
    ~VoiceMessageManager() override;

    // Plays through libmpv; the signed-in session attaches its store and
    // decryptor, and detaches them (nulls) before they go: that stops playback.
    [[nodiscard]] static VoiceMessageManager& instance();
    void attach(VoiceNoteStore* store, VoiceFileDecryptor* decryptor);

    void playMessage(const QString& messageId, const QString& filePath, std::optional<qint64> startPositionMs = {});
    void pause();
    void resume();
    void stop();
    void seekTo(qint64 positionMs);
    void setPlaybackSpeed(double speed);
    void cyclePlaybackSpeed();
    void setGetNextVoiceMessageCallback(NextNoteCallback callback);

    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] bool isMessagePaused(const QString& messageId) const;
    [[nodiscard]] double playbackSpeed() const { return speed_; }
    [[nodiscard]] std::optional<QString> currentMessageId() const { return currentId_; }
    [[nodiscard]] qint64 positionMs() const { return positionMs_; }

signals:
    void stateChanged(const orvo::chat::VoiceMessageState& state);
    void speedChanged(double speed);

private:
    enum class Intent { none, playing, paused };
    using Decrypted = std::function<void(std::optional<QString> path, QString error)>;

    void playEncrypted(const QString& id, const QString& path, std::optional<qint64> startMs, quint64 play);
    void playDecryptedFile(const QString& id, const QString& path, std::optional<qint64> startMs, quint64 play);
    void healMissingFile(const QString& id, const QString& path, quint64 play);
    void startPlayer(const QString& id, const QString& path, std::optional<qint64> startMs);
    void onLoaded(const QString& id, std::optional<qint64> startMs, const AudioPlayer::Loaded& loaded);
    void failStart(const QString& id, const QString& error);
    void subscribe(const QString& id);
    void unsubscribe();
    void disposePlayer();
    void onPosition(const QString& id, qint64 positionMs);
    void onDuration(const QString& id, std::optional<qint64> durationMs);
    void onPlayerState(const QString& id, bool playing, AudioProcessingState state);
    void handlePlaybackCompleted();
    void finishCompleted(const QString& id, quint64 play);
    void afterNextNote(const QString& id, quint64 play, const std::optional<QString>& next);
    void maybeThrottlePersist(const QString& id, qint64 positionMs, qint64 durationMs);
    void decryptVoiceFile(const QString& path, const QString& id, Decrypted done);
    void decryptBytes(const QString& path, const QString& id, const QByteArray& bytes, const VoiceNoteRow& row,
                      Decrypted done);
    void writeDecrypted(const QString& path, const QString& id, const QByteArray& plain, Decrypted done);
    [[nodiscard]] QFuture<void> persist(const QString& id, qint64 positionMs, bool fullyPlayed);
    void emitState(const VoiceMessageState& state) { emit stateChanged(state); }
    [[nodiscard]] qint64 nowMs() const;

    Dependencies deps_;
    std::unique_ptr<AudioPlayer> player_;
    std::optional<QString> currentId_;
    qint64 positionMs_ = 0;
    qint64 durationMs_ = 0;
    Intent intent_ = Intent::none;
    std::vector<QMetaObject::Connection> subscriptions_;
    double speed_ = 1.0;
    NextNoteCallback nextNote_;
    std::optional<QString> lastPersistedId_;
    qint64 lastPersistMs_ = 0;
    bool autoPlayPending_ = false;
    bool completing_ = false;
    quint64 play_ = 0;  // counts play requests, so late answers of an earlier one are dropped
};

}  // namespace orvo::chat
