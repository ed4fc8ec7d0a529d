// The voice notes of a signed-in chat session as the conversation screen
// uses them: the shared playback and speed over the process's voice player,
// the session's waveform cache, and transfers that send through the
// session's media sender (a resend under the message's own id), cancel and
// retry through its upload and download managers and set the upload status
// in the chat file; each does nothing (logged) once the session has ended.
// UI thread.
#pragma once

#include "app/features/chat/widgets/voice_bubble_controller.h"

#include <memory>

namespace orvo::chat {
class ChatSession;
class ProviderMemoryManager;
class VoiceMessageManager;
}

namespace orvo {

class SessionVoiceNotes {
public:
    // `player` and `memory` are the process's voice player and its remembered
    // positions; both outlive the notes.
    SessionVoiceNotes(std::shared_ptr<chat::ChatSession> session, chat::VoiceMessageManager& player,
                      chat::ProviderMemoryManager& memory);
    ~SessionVoiceNotes();

    [[nodiscard]] const VoiceNoteParts& parts() const { return parts_; }

private:
    class Transfers;
    std::unique_ptr<chat::AudioPlayback> playback_;
    std::unique_ptr<chat::CurrentPlaybackSpeed> speed_;
    std::unique_ptr<Transfers> transfers_;
    VoiceNoteParts parts_;
};

}  // namespace orvo
