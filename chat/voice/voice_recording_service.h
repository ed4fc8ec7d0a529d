// The one recorder of voice notes: records the microphone into
// "<documents>/voice_messages/voice_<ms>.wav", publishes the recording state,
// a level curve of at most 200 display values (one per 100 ms) and the whole
// seconds elapsed, and on stop deletes a file too small for the time recorded;
// a kept one is encoded to AAC in "voice_<ms>.m4a" on a worker (the WAV then
// goes), which is the note that is sent.
// Lives on the UI thread; the process-wide instance is made on first use and
// never destroyed, tests make their own over a fake microphone and clock.
#pragma once

#include "chat/voice/microphone_recorder.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvo::chat {

class StatusClock;
class StatusTimer;
class VoiceRecordingActive;

class VoiceRecordingService : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::unique_ptr<MicrophoneRecorder> recorder;  // none: Qt Multimedia's
        StatusClock* clock = nullptr;                  // none: the wall clock
        VoiceRecordingActive* active = nullptr;        // none: the process-wide flag
        QString documentsPath;                         // empty: the chat's media folder
        std::function<double()> random;                // uniform in [0, 1); none: the system's
        bool encodeToM4a = true;                       // false: the WAV as recorded (tests of the recorder)
    };
    static constexpr int kMaxSamples = 200;
    static constexpr qint64 kTickMs = 100;

    // The size a recording of a given length must reach.
    struct SizeCheck {
        double seconds = 1.0;
        qint64 minExpected = 0;
        qint64 corruptFloor = 0;
    };
    [[nodiscard]] static SizeCheck sizeCheck(std::optional<qint64> recordedMs);
    // dBFS to a display value in [0.05, 1.0], before the jitter.
    [[nodiscard]] static double levelDisplayValue(double dbfs);

    explicit VoiceRecordingService(Dependencies dependencies, QObject* parent = nullptr);
    ~VoiceRecordingService() override;
    [[nodiscard]] static VoiceRecordingService& instance();

    // None once recording, else "Already recording", "No microphone detected"
    // or "Could not start recording".
    [[nodiscard]] std::optional<QString> startRecording();
    // `done` gets the path of a valid file, or none; never after `context` is
    // gone, when a kept file is deleted instead.
    void stopRecording(QObject* context, std::function<void(std::optional<QString>)> done);
    void cancelRecording();

    // The desktop asks for no microphone permission.
    [[nodiscard]] bool hasMicrophonePermission() const { return true; }
    [[nodiscard]] bool requestMicrophonePermission() { return true; }

    [[nodiscard]] bool isRecording() const { return recording_; }
    [[nodiscard]] const QList<double>& samples() const { return samples_; }
    [[nodiscard]] std::optional<QString> currentPath() const { return path_; }

signals:
    void recordingStateChanged(bool recording);
    void durationChanged(qint64 elapsedMs);
    void amplitudesChanged(const QList<double>& samples);

private:
    void startLevelSampling();
    void stopLevelSampling();
    void onTick();
    void pushSample(double value);
    [[nodiscard]] std::optional<QString> validate(const QString& path, const SizeCheck& check);
    void encodeAndAnswer(const QString& wav, const std::function<void(std::optional<QString>)>& answer);
    void failReset();
    [[nodiscard]] QString voiceFolder();
    [[nodiscard]] double random() const;
    [[nodiscard]] StatusClock& clock() const;

    Dependencies deps_;
    bool recording_ = false;
    std::optional<QString> path_;
    std::unique_ptr<StatusTimer> levelTimer_;
    struct PendingCheck {
        std::unique_ptr<StatusTimer> timer;
        std::shared_ptr<bool> fired;
    };
    std::vector<PendingCheck> pendingChecks_;  // one per stop still waiting to look at its file
    int ticks_ = 0;
    QList<double> samples_;
    QString folder_;
    std::optional<qint64> startMs_;
};

}  // namespace orvo::chat
