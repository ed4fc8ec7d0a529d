// The decisions of a voice bubble that need no painting: the length text,
// whether an own note is still on its way, what the play control is and what
// tapping it does, the speed label, the download
// percentage and the delivery mark. Pure.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

namespace chat {
struct Message;
}

// What a tap on the round control asks for.
enum class VoicePlayKind { play, pause, uploading, retrySend, downloading, retryDownload, busy };

// How the control is drawn: a ring (determinate or waiting) with a cross, or a button.
enum class VoiceRing { none, upload, download, waiting };

enum class VoiceMark { none, delivered, read, send };

struct VoicePlayControl {
    VoicePlayKind kind = VoicePlayKind::play;
    VoiceRing ring = VoiceRing::none;
    double ringProgress = 0;
    bool cross = false;
    // The action of the cross: a received note's cancels its download, whatever ring it sits on.
    bool crossCancelsDownload = false;
};

class VoiceBubbleRules {
public:
    static constexpr double narrowLimit = 150;  // below it: no waveform, no speed chip

    // "?:??" when unknown or not above 0, else m:ss.
    [[nodiscard]] static QString durationText(std::optional<qint64> durationMs);
    // m:ss of whole seconds (a recording's running time).
    [[nodiscard]] static QString recordingText(qint64 ms);
    // The milliseconds of an "m:ss" text; none when it is no such text.
    [[nodiscard]] static bool isSending(const chat::Message& m, bool own);
    [[nodiscard]] static VoicePlayControl playControl(const chat::Message& m, bool own, bool playing);
    // "42%" under a received note's control while its download runs; empty otherwise.
    [[nodiscard]] static QString downloadPercent(const chat::Message& m, bool own);
    [[nodiscard]] static VoiceMark mark(const chat::Message& m, bool own);
    [[nodiscard]] static QString speedLabel(double speed);
};

}  // namespace orvo
