// The composer's voice-recording state: idle, recording, locked (hands-free),
// and idle again by stop, send or cancel. The display is kept awake exactly
// while recording. Lives on the UI thread, owned by the screen's view-state
// container; the record button supplies the send and cancel actions.
#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace orvo::chat {

class ScreenWakeLock;

struct MessageInputState {
    bool hasText = false;
    bool isRecording = false;
    bool isLocked = false;
    std::chrono::milliseconds recordingDuration{0};
    std::function<void()> sendRecordingCallback;
    std::function<void()> cancelRecordingCallback;
};

class MessageInput : public QObject {
    Q_OBJECT
public:
    // `wakeLock` must outlive this object.
    explicit MessageInput(ScreenWakeLock& wakeLock, QObject* parent = nullptr);
    ~MessageInput() override;

    [[nodiscard]] const MessageInputState& state() const { return state_; }

    void setHasText(bool hasText);
    void startRecording();
    void lockRecording();
    void updateRecordingDuration(std::chrono::milliseconds duration);
    void stopRecording();
    void sendRecording();
    void cancelRecording();
    void setRecordingCallbacks(std::function<void()> send, std::function<void()> cancel);

signals:
    void stateChanged();

private:
    void publish();

    ScreenWakeLock& wakeLock_;
    MessageInputState state_;
};

}  // namespace orvo::chat
