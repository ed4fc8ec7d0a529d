// Inside the media module: a recorded voice note (16-bit PCM WAV, as the
// recorder writes it) turned into AAC in an M4A container, the format peers
// expect of a note labelled "audio/m4a". libavcodec's own AAC encoder,
// libavformat's M4A muxer. Blocking.
#pragma once

#include <QString>

namespace orvo::media {

// Writes `m4aPath` from `wavPath`; false with `error`, and a partly written file removed.
[[nodiscard]] bool encodeVoiceNoteAac(const QString& wavPath, const QString& m4aPath, int bitRatePerChannel,
                                      QString* error);

}  // namespace orvo::media
