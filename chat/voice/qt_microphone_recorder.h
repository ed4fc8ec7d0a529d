// The microphone over Qt Multimedia: the default input device read at 16 kHz,
// mono, 16-bit into our own WAV writer, which also measures the level. Lives
// on the UI thread; the samples arrive there (32 KB per second).
#pragma once

#include "chat/voice/microphone_recorder.h"
#include "chat/voice/pcm_wav_writer.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAudioSource;
class QIODevice;

namespace orvo::chat {

class QtMicrophoneRecorder final : public QObject, public MicrophoneRecorder {
public:
    explicit QtMicrophoneRecorder(QObject* parent = nullptr);
    ~QtMicrophoneRecorder() override;

    bool hasInputDevice() override;
    std::optional<QString> start(const QString& path, const RecordingSettings& settings) override;
    std::optional<double> levelDbfs() override;
    std::optional<QString> stop() override;

private:
    void drain();

    std::unique_ptr<QAudioSource> source_;
    QPointer<QIODevice> input_;
    PcmWavWriter writer_;
};

}  // namespace orvo::chat
