// The conversation list's voice bubbles over the shared playback: which
// bubble shows progress, play and pause, seeking the loaded note, the one
// speed for all notes, retries and cancels through the transfers, and the
// next note of a chain started once its bubble is shown. A position update
// repaints only the playing row, and only once its progress moved by more
// than 0.01. UI thread; everything it is given outlives it.
#pragma once

#include "app/features/chat/widgets/voice_bubble.h"

#include "chat/voice/audio_playback_state.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

namespace orvo::chat {
class AudioPlayback;
class CurrentPlaybackSpeed;
class VoiceMessageManager;
class VoiceWaveformCache;
}

namespace orvo {

class ConversationListView;
class VoiceNoteTransfers;

struct VoiceNoteParts {
    chat::AudioPlayback* playback = nullptr;
    chat::CurrentPlaybackSpeed* speed = nullptr;
    chat::VoiceMessageManager* player = nullptr;
    chat::VoiceWaveformCache* waveforms = nullptr;
    VoiceNoteTransfers* transfers = nullptr;  // none: retries and cancels do nothing
};

class VoiceBubbleController final : public QObject, public VoiceBubbleHost {
    Q_OBJECT
public:
    // `messageOf` finds a message shown in the list (none: not there).
    using MessageLookup = std::function<const chat::Message*(const QString& messageId)>;
    VoiceBubbleController(VoiceNoteParts parts, ConversationListView& list, MessageLookup messageOf,
                          QObject* parent = nullptr);
    ~VoiceBubbleController() override;

    double shownProgress(const QString& messageId) const override;
    bool isPlaying(const QString& messageId) const override;
    double speed() const override;
    QList<double> levels(const QString& messageId, const std::optional<QString>& text) override;
    void act(const QString& messageId, VoiceAction action, double fraction) override;

    // Rows repainted for playback since the start (benchmarks, tests).
    [[nodiscard]] int repaints() const { return repaints_; }

signals:
    // A red snackbar's text: a playback failure or a retry that failed.
    void failed(const QString& text);

private:
    void onPlayback(const chat::AudioPlaybackState& state);
    void repaint(const QString& messageId);
    // The chain's next note starts only when its bubble is shown.
    void startNextIfShown();
    void retrySend(const chat::Message& m);
    void resend(const chat::Message& m);

    VoiceNoteParts parts_;
    QPointer<ConversationListView> list_;
    MessageLookup messageOf_;
    chat::AudioPlaybackState state_;
    double shown_ = 0;  // the progress the loaded note's bubble shows
    std::optional<QString> pendingNext_;
    int repaints_ = 0;
};

}  // namespace orvo
