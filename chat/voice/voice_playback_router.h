// Told when voice playback starts, pauses and stops. On the desktop nothing
// follows from it (no audio focus or media session to hand over); the calls
// stay so the player keeps one place for that.
#pragma once

namespace orvo::chat {

class VoicePlaybackRouter {
public:
    static void playbackStarted() {}
    static void playbackPaused() {}
    static void playbackStopped() {}
};

}  // namespace orvo::chat
