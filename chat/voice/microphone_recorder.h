// What the voice note recorder needs of a microphone: whether there is an
// input device, start into a WAV file, the current level in dBFS, stop. The
// real one is `QtMicrophoneRecorder`; tests feed a fake. On the UI thread.
#pragma once

#include <QString>

#include <optional>

namespace orvo::chat {

struct RecordingSettings {
    int sampleRate = 16000;
    int channels = 1;
    int bitRate = 64000;  // 16-bit mono PCM at 16 kHz needs 256 kbit/s; kept as asked of encoders
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
};

class MicrophoneRecorder {
public:
    virtual ~MicrophoneRecorder() = default;
    [[nodiscard]] virtual bool hasInputDevice() = 0;
    // The failure's text, none once recording.
    [[nodiscard]] virtual std::optional<QString> start(const QString& path, const RecordingSettings& settings) = 0;
    // The level of the last 100 ms of samples; none when it cannot be read.
    [[nodiscard]] virtual std::optional<double> levelDbfs() = 0;
    // The file's path, none when nothing was recorded.
    [[nodiscard]] virtual std::optional<QString> stop() = 0;
};

}  // namespace orvo::chat
