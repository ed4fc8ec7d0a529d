// The microphone at the composer's right end, shown while the composer
// holds no text. A note is recorded while it is held: a release sends it
// (from the first whole second reported), a slide past 50 px to the left
// (to the right on a right-to-left screen) arms "Release to cancel", past
// half the window's width cancels at once, and a lift past 80 px locks it,
// so the composer's locked bar sends or discards it. Reads raw presses,
// moves and releases, so touch works alike. While recording it covers the
// composer with its slide bar and shows the lock hint above itself. A release that arrives while the recorder is
// still starting is kept: once recording runs it stops (under a second:
// discarded). A recording still running when the button goes (its
// conversation closed) is discarded. UI thread.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace orvo {

class VoiceNoteRecorder;
class VoiceRecordingOverlay;

struct VoiceRecordButtonActions {
    std::function<void(const QString& path, const QString& duration, const QList<double>& levels)> onSendVoice;
    std::function<void()> onRecordingStart;
    std::function<void()> onRecordingStop;
    std::function<void()> onRecordingLocked;
    std::function<void(qint64 ms)> onDurationChanged;
    std::function<void(std::function<void()> send, std::function<void()> discard)> onLockedActionsReady;
};

class VoiceRecordButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int size = 48;
    static constexpr double cancelLine = 50;
    static constexpr double lockLine = 80;
    static constexpr qint64 shortestMs = 1000;
    static constexpr char slideText[] = "Slide to cancel";
    static constexpr char releaseText[] = "Release to cancel";
    static constexpr char permissionText[] = "Microphone permission is required to record voice messages.";

    // `recorder` must outlive the button; `cover` is what the slide bar covers (none: the parent).
    VoiceRecordButton(VoiceNoteRecorder& recorder, VoiceRecordButtonActions actions, QWidget* cover = nullptr,
                      QWidget* parent = nullptr);
    ~VoiceRecordButton() override;

    [[nodiscard]] bool isRecording() const { return recording_; }
    [[nodiscard]] bool isLocked() const { return locked_; }
    [[nodiscard]] bool isProcessing() const { return processing_; }
    [[nodiscard]] bool showsLockHint() const { return showLockHint_; }
    [[nodiscard]] bool showsCancelHint() const { return showCancel_; }
    [[nodiscard]] double slideOffset() const { return slideOffset_; }
    [[nodiscard]] qint64 durationMs() const { return durationMs_; }
    // The slide bar's hint as shown.
    [[nodiscard]] QString hintText() const;
    [[nodiscard]] QWidget* overlay() const;

    // The locked bar's actions; nothing unless a locked recording runs.
    void sendRecording();
    void cancelRecordingExternal();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void pointerDown(QPointF at);
    void pointerMove(QPointF at);
    void pointerUp();
    void startRecording();
    void requestPermission();
    void stopRecordingAndSend();
    void cancelRecording();
    void lock();
    void resetGesture();
    void runAnimations(bool forward);
    void refreshOverlay();
    [[nodiscard]] double screenWidth() const;

    VoiceNoteRecorder& recorder_;
    VoiceRecordButtonActions actions_;
    QPointer<QWidget> cover_;
    bool recording_ = false;
    bool locked_ = false;
    bool hasPermission_ = false;
    bool requestingPermission_ = false;
    bool processing_ = false;
    bool held_ = false;            // the press that started the recording is still down
    bool releasedEarly_ = false;   // let go while the recorder was starting
    bool mine_ = false;            // the recorder's recording is this button's
    qint64 durationMs_ = 0;
    QList<double> levels_;
    QPointF dragStart_;
    double slideOffset_ = 0;
    bool showLockHint_ = false;
    bool showCancel_ = false;
    QVariantAnimation* scale_ = nullptr;
    QVariantAnimation* pulse_ = nullptr;
    QVariantAnimation* lockRise_ = nullptr;
    QPointer<VoiceRecordingOverlay> overlay_;
};

}  // namespace orvo
