// The camera's capture: the default video input through Qt Multimedia (a
// QCamera in a capture session, its frames shown in the dialog), a photo
// saved by QImageCapture as JPEG or a clip recorded by QMediaRecorder as
// MP4, into the program's private cache ("captures", 0700; removed a day
// after, once the sender has read them). `done` hears the file once, or
// none when cancelled or failed (the dialog says why first); `log` hears what
// the camera did (warning: true for failures). UI thread; the dialog deletes
// itself when closed. Built into the media module with Qt Multimedia.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QCamera;
class QImageCapture;
class QLabel;
class QMediaCaptureSession;
class QMediaRecorder;
class QPushButton;
class QVideoFrame;
class QVideoSink;

namespace orvo {

class CameraCaptureDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { photo, video };
    static constexpr qint64 kCaptureKeptSeconds = 24 * 3600;
    using Done = std::function<void(const std::optional<QString>& path)>;
    using Log = std::function<void(bool warning, const QString& line)>;

    // Whether this machine has a video input to capture from.
    [[nodiscard]] static bool hasCamera();

    CameraCaptureDialog(Mode mode, Done done, Log log, QWidget* parent = nullptr);
    ~CameraCaptureDialog() override;

    [[nodiscard]] Mode mode() const { return mode_; }
    // The capture button: "Take photo", "Record" or "Stop".
    [[nodiscard]] QPushButton* captureButton() const { return capture_; }

signals:
    // The camera runs and its first frame is shown.
    void ready();

private:
    void buildCamera();
    void showFrame(const QVideoFrame& frame);
    void capture();
    void fail(const QString& why);
    void finish(const std::optional<QString>& path);
    [[nodiscard]] QString targetPath(const char* extension) const;

    Mode mode_;
    Done done_;
    Log log_;
    QLabel* view_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* capture_ = nullptr;
    QCamera* camera_ = nullptr;
    QMediaCaptureSession* session_ = nullptr;
    QImageCapture* image_ = nullptr;
    QMediaRecorder* recorder_ = nullptr;
    QVideoSink* sink_ = nullptr;
    bool shown_ = false;
    bool answered_ = false;
};

}  // namespace orvo
