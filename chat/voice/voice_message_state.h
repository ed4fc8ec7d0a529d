// One event of the voice note player's feed: what happened to which note,
// with its position and length where the kind carries them. A value.
#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace orvo::chat {

enum class VoiceMessageStateType { playing, paused, stopped, completed, seeking, error, autoPlayNext };

// Declared ahead because `toString` calls it before the definition below.
[[nodiscard]] QString voiceMessageStateTypeName(VoiceMessageStateType type);

// The factories fill just the fields their kind carries and leave the others none, so check `type`
// before opening an optional.
struct VoiceMessageState {
    QString messageId;
    VoiceMessageStateType type = VoiceMessageStateType::stopped;
    // Set together with `durationMs` for playing, paused, stopped and seeking; none for completed,
    // error and autoPlayNext.
    std::optional<qint64> positionMs;
    std::optional<qint64> durationMs;
    // Only `failed` sets it, and it may be none even there.
    std::optional<QString> error;
    // Only `autoPlayNext` sets it; `messageId` then still names the note the event is about.
    std::optional<QString> nextMessageId;

    // The factories fill the struct by position, so a moved or inserted field must be followed in
    // each of them; two swapped numbers would still compile.
    [[nodiscard]] static VoiceMessageState playing(const QString& id, qint64 positionMs, qint64 durationMs)
    {
        return {id, VoiceMessageStateType::playing, positionMs, durationMs, std::nullopt, std::nullopt};
    }
    [[nodiscard]] static VoiceMessageState paused(const QString& id, qint64 positionMs, qint64 durationMs)
    {
        return {id, VoiceMessageStateType::paused, positionMs, durationMs, std::nullopt, std::nullopt};
    }
    [[nodiscard]] static VoiceMessageState stopped(const QString& id, qint64 positionMs, qint64 durationMs)
    {
        return {id, VoiceMessageStateType::stopped, positionMs, durationMs, std::nullopt, std::nullopt};
    }
    [[nodiscard]] static VoiceMessageState seeking(const QString& id, qint64 positionMs, qint64 durationMs)
    {
        return {id, VoiceMessageStateType::seeking, positionMs, durationMs, std::nullopt, std::nullopt};
    }
    [[nodiscard]] static VoiceMessageState completed(const QString& id)
    {
        return {id, VoiceMessageStateType::completed, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    }
    [[nodiscard]] static VoiceMessageState failed(const QString& id, const std::optional<QString>& error)
    {
        return {id, VoiceMessageStateType::error, std::nullopt, std::nullopt, error, std::nullopt};
    }
    [[nodiscard]] static VoiceMessageState autoPlayNext(const QString& id, const QString& nextId)
    {
        return {id, VoiceMessageStateType::autoPlayNext, std::nullopt, std::nullopt, std::nullopt, nextId};
    }

    // "VoiceMessageState(messageId: <id>, type: <type>)"
    [[nodiscard]] QString toString() const
    {
        return QStringLiteral("VoiceMessageState(messageId: %1, type: %2)").arg(messageId, voiceMessageStateTypeName(type));
    }
};

// Without a default case, compilers can warn when a new enumerator has no name here.
inline QString voiceMessageStateTypeName(VoiceMessageStateType type)
{
    switch (type) {
    case VoiceMessageStateType::playing: return QStringLiteral("playing");
    case VoiceMessageStateType::paused: return QStringLiteral("paused");
    case VoiceMessageStateType::stopped: return QStringLiteral("stopped");
    case VoiceMessageStateType::completed: return QStringLiteral("completed");
    case VoiceMessageStateType::seeking: return QStringLiteral("seeking");
    case VoiceMessageStateType::error: return QStringLiteral("error");
    case VoiceMessageStateType::autoPlayNext: return QStringLiteral("autoPlayNext");
    }
    // Reached only by a value outside the enumerators; gives a null string.
    return {};
}

}  // namespace orvo::chat

// Has to stay at global scope and after the complete struct, because the macro specialises a Qt
// template for it.
Q_DECLARE_METATYPE(orvo::chat::VoiceMessageState)
