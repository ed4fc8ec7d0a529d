/*
 * Turns a message kind into its stored name and back, and names a voice playback status, using the
 * enumerator's number as an index into a table of names.
 */
#include "chat/database/message_type.h"

#include <array>

namespace orvo::chat {

namespace {

// In the order of the Kind enumerators, since position is value: "voice" at index 3 is Kind(3).
constexpr std::array<const char*, 12> kKindNames = {"text",     "image",   "audio",  "voice",    "video", "document",
                                                    "location", "contact", "system", "reaction", "gif",   "sticker"};

}  // namespace

MessageType MessageType::fromString(const QString& name)
{
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (name == QLatin1String(kKindNames[i])) return MessageType(Kind(i));
    }
    return MessageType(text);
}

QString MessageType::name() const
{
    return QString::fromLatin1(kKindNames[std::size_t(kind_)]);
}

QString toString(AudioPlaybackStatus status)
{
    static constexpr std::array<const char*, 5> names = {"idle", "playing", "paused", "error", "autoPlayNext"};
    return QStringLiteral("AudioPlaybackStatus.") + QLatin1String(names[std::size_t(status)]);
}

}  // namespace orvo::chat
