// What the voice note player needs of an audio engine: load one local file,
// speed, seek, play, pause, stop, and feeds of position, duration and state.
// Lives on the UI thread and delivers its feeds there; owned by its user.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvo::chat {

enum class AudioProcessingState { idle, loading, buffering, ready, completed };

class AudioPlayer : public QObject {
    Q_OBJECT
public:
    // The duration in ms when known, or the failure's text.
    struct Loaded {
        bool ok = false;
        std::optional<qint64> durationMs;
        QString error;
    };
    using LoadDone = std::function<void(const Loaded&)>;

    using QObject::QObject;
    ~AudioPlayer() override = default;

    // Loads paused; `done` runs once on this object's thread, never after it is gone.
    virtual void load(const QString& path, LoadDone done) = 0;
    // Each answers the failure's text, none on success.
    [[nodiscard]] virtual std::optional<QString> setSpeed(double speed) = 0;
    [[nodiscard]] virtual std::optional<QString> seek(qint64 positionMs) = 0;
    [[nodiscard]] virtual std::optional<QString> play() = 0;
    [[nodiscard]] virtual std::optional<QString> pause() = 0;
    [[nodiscard]] virtual std::optional<QString> stop() = 0;

    [[nodiscard]] virtual bool playing() const = 0;
    [[nodiscard]] virtual AudioProcessingState processingState() const = 0;

signals:
    void positionChanged(qint64 positionMs);
    void durationChanged(std::optional<qint64> durationMs);
    void playerStateChanged(bool playing, orvo::chat::AudioProcessingState state);
    // Decoding failed after the file had loaded; the player is idle.
    void playbackFailed(const QString& error);
};

// Makes the player of each note.
using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

}  // namespace orvo::chat
