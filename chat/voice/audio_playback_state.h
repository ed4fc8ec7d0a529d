// What the voice bubbles show of playback: which note, its status, position,
// length and failure text. A value.
#pragma once

#include "chat/database/message_type.h"

#include <QString>

#include <optional>

namespace orvo::chat {

// AudioPlaybackStatus is declared beside the message kinds.

[[nodiscard]] QString audioPlaybackStatusName(AudioPlaybackStatus status);

// Use the static makers rather than filling fields by hand: they keep the fields in line with the
// status, so that an id is present in every status but idle and an error text goes with the error
// status alone. They fill the struct by position, so adding or reordering a field means changing
// their braces as well.
struct AudioPlaybackState {
    std::optional<QString> messageId;
    std::optional<QString> nextMessageId;  // only with autoPlayNext
    AudioPlaybackStatus status = AudioPlaybackStatus::idle;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    std::optional<QString> error;

    [[nodiscard]] static AudioPlaybackState idle() { return {}; }
    [[nodiscard]] static AudioPlaybackState playing(const QString& id, qint64 positionMs, qint64 durationMs)
    {
        return {id, std::nullopt, AudioPlaybackStatus::playing, positionMs, durationMs, std::nullopt};
    }
    [[nodiscard]] static AudioPlaybackState paused(const QString& id, qint64 positionMs, qint64 durationMs)
    {
        return {id, std::nullopt, AudioPlaybackStatus::paused, positionMs, durationMs, std::nullopt};
    }
    [[nodiscard]] static AudioPlaybackState failed(const QString& id, const QString& error)
    {
        // Position and length go back to 0, which makes progress() 0 for a failed note.
        return {id, std::nullopt, AudioPlaybackStatus::error, 0, 0, error};
    }
    [[nodiscard]] static AudioPlaybackState autoPlayNext(const QString& id, const QString& nextId)
    {
        return {id, nextId, AudioPlaybackStatus::autoPlayNext, 0, 0, std::nullopt};
    }

    [[nodiscard]] AudioPlaybackState copyWith(qint64 position, qint64 duration) const
    {
        // Copying the whole value first keeps ids, status and error, so a paused note can move and
        // stay paused.
        AudioPlaybackState copy = *this;
        copy.positionMs = position;
        copy.durationMs = duration;
        return copy;
    }
    // 3000 of 12000 ms gives 0.25. An unknown length of 0 gives 0 instead of a division by zero,
    // and a position past the length gives more than 1, as nothing is clamped here.
    [[nodiscard]] double progress() const { return durationMs < 1 ? 0.0 : double(positionMs) / double(durationMs); }

    // The next message id is left out.
    [[nodiscard]] bool operator==(const AudioPlaybackState& o) const
    {
        // Two autoPlayNext states of one note with different successors therefore compare equal. A
        // field added here may go into qHash; one removed here must leave it too.
        return messageId == o.messageId && status == o.status && positionMs == o.positionMs &&
               durationMs == o.durationMs && error == o.error;
    }

    [[nodiscard]] QString toString() const
    {
        return QStringLiteral("AudioPlaybackState(messageId: %1, status: %2, position: %3ms, duration: %4ms, "
                              "progress: %5%, error: %6)")
            .arg(messageId.value_or(QStringLiteral("null")), audioPlaybackStatusName(status))
            .arg(positionMs)
            .arg(durationMs)
            .arg(progress() * 100.0, 0, 'f', 1)
            .arg(error.value_or(QStringLiteral("null")));
    }
};

[[nodiscard]] size_t qHash(const AudioPlaybackState& state, size_t seed = 0);

inline QString audioPlaybackStatusName(AudioPlaybackStatus status)
{
    switch (status) {
    case AudioPlaybackStatus::idle: return QStringLiteral("idle");
    case AudioPlaybackStatus::playing: return QStringLiteral("playing");
    case AudioPlaybackStatus::paused: return QStringLiteral("paused");
    case AudioPlaybackStatus::error: return QStringLiteral("error");
    case AudioPlaybackStatus::autoPlayNext: return QStringLiteral("autoPlayNext");
    }
    // The switch has no default, so a compiler can warn when a new status is left out; a value
    // outside the enum gives a null string.
    return {};
}

}  // namespace orvo::chat
