// Turns a recorded voice note (16-bit PCM WAV, as the recorder writes it)
// into what is sent: AAC in an M4A container, the format peers expect of a
// note labelled "audio/m4a". libavcodec's own AAC encoder, libavformat's
// M4A muxer, in the media module. Blocking: called on a worker thread.
#pragma once

#include <QString>

#include <optional>

namespace orvo::chat {

class VoiceNoteEncoder {
public:
    static constexpr int kBitRate = 48000;

    // Writes `m4aPath` from `wavPath`; the failure's text, none when written.
    // A partly written file is removed.
    [[nodiscard]] static std::optional<QString> encode(const QString& wavPath, const QString& m4aPath);
    // The M4A beside a WAV: the same name with ".m4a".
    [[nodiscard]] static QString m4aPathFor(const QString& wavPath);
};

}  // namespace orvo::chat
