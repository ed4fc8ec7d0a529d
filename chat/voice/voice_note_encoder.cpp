/*
 * Names the M4A for a recorded WAV and leaves the encoding to the media module, passing its
 * failure on as text.
 */
#include "chat/voice/voice_note_encoder.h"

#include "chat/media_module/media_module.h"

#include <QDir>
#include <QFileInfo>

namespace orvo::chat {

QString VoiceNoteEncoder::m4aPathFor(const QString& wavPath)
{
    const QFileInfo info(wavPath);
    // Only the last suffix is dropped: "a.b.wav" gives "a.b.m4a".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".m4a"));
}

std::optional<QString> VoiceNoteEncoder::encode(const QString& wavPath, const QString& m4aPath)
{
    const media::LoadedMediaModule& module = media::mediaModule();
    if (!module.api) return QStringLiteral("Voice notes cannot be encoded: ") + module.error;
    QString error;
    if (!module.api->encodeVoiceNote(wavPath, m4aPath, kBitRate, &error)) return error;
    return std::nullopt;
}

}  // namespace orvo::chat
