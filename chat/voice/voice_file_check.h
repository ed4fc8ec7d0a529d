// Checks made before a voice note's file reaches the audio engine: that it
// looks like an audio container we play (and a WAV header does not claim
// more than the file holds), and that a received note's file lies inside the
// chat's own media folders. Cheap: reads at most a few hundred bytes.
#pragma once

#include <QString>

#include <optional>

namespace orvo::chat {

// The problem found, or none for a file worth handing to the engine.
[[nodiscard]] std::optional<QString> voiceFileProblem(const QString& path);

// A note received from someone else plays only from the chat's media folders;
// the user's own notes may lie anywhere.
[[nodiscard]] bool voiceFileAllowedFor(const QString& path, bool received);

}  // namespace orvo::chat
