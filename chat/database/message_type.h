// The kinds of chat message and the voice playback status. A kind is stored
// and sent by its lower-case name.
#pragma once

#include <QString>

namespace orvo::chat {

class MessageType {
public:
    enum Kind { text, image, audio, voice, video, document, location, contact, system, reaction, gif, sticker };

    constexpr MessageType(Kind kind = text) : kind_(kind) {}  // NOLINT: a kind is a message type
    constexpr operator Kind() const { return kind_; }         // NOLINT: switch and compare on the kind

    // The kind named exactly (case counts); text for any other text.
    [[nodiscard]] static MessageType fromString(const QString& name);
    [[nodiscard]] QString name() const;

private:
    Kind kind_;
};

// Only equality carries meaning.
enum class AudioPlaybackStatus { idle, playing, paused, error, autoPlayNext };

// "AudioPlaybackStatus." and the status's name.
[[nodiscard]] QString toString(AudioPlaybackStatus status);

}  // namespace orvo::chat
