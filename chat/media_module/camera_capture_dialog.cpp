/*
 * Shows a live camera view and delivers one photo or clip through `done_`. The constructor lays
 * out the widgets, then `buildCamera` wires the session; the first frame reaching `showFrame`
 * enables the button, and `capture` takes the photo or starts and stops the clip. The saved file
 * arrives later by signal and goes to `finish`, as do cancelling and closing. `answered_` lets
 * only the first answer through, while `fail` just shows the reason and leaves the dialog open.
 */
#include "chat/media_module/camera_capture_dialog.h"

#include "host/platform/private_files.h"

#include <QCamera>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace orvo {

namespace {

constexpr QSize kViewSize(480, 360);

// The module links nothing of the program's texts: it sees the language by
// the program's direction, Arabic being its one right-to-left language.
QString pick(const char* en, const char* ar)
{
    return QString::fromUtf8(QGuiApplication::layoutDirection() == Qt::RightToLeft ? ar : en);
}

}  // namespace

bool CameraCaptureDialog::hasCamera() { return !QMediaDevices::videoInputs().isEmpty(); }

CameraCaptureDialog::CameraCaptureDialog(Mode mode, Done done, Log log, QWidget* parent)
    : QDialog(parent), mode_(mode), done_(std::move(done)), log_(std::move(log))
{
    // An empty `log_` becomes a no-op, so the other methods call it unchecked; `done_` is tested
    // at each call instead.
    if (!log_) log_ = [](bool, const QString&) {};
    setObjectName(QStringLiteral("cameraCaptureDialog"));
    // The dialog frees itself on closing, so it must be created with `new`, and a plain pointer to
    // it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(mode == Mode::photo ? pick("Take photo", "التقاط صورة") : pick("Record video", "تسجيل فيديو"));
    auto* column = new QVBoxLayout(this);
    view_ = new QLabel(this);
    view_->setObjectName(QStringLiteral("cameraView"));
    view_->setFixedSize(kViewSize);
    view_->setAlignment(Qt::AlignCenter);
    view_->setStyleSheet(QStringLiteral("background: black; color: white;"));
    view_->setText(pick("Starting the camera\u2026", "جارٍ تشغيل الكاميرا\u2026"));
    column->addWidget(view_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("cameraStatus"));
    status_->setWordWrap(true);
    column->addWidget(status_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(pick("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("cameraCaptureCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    row->addWidget(cancel);
    capture_ = new QPushButton(mode == Mode::photo ? pick("Take photo", "التقاط صورة") : pick("Record", "تسجيل"), this);
    capture_->setObjectName(QStringLiteral("cameraCapture"));
    // There is nothing to capture until a frame has come; `showFrame` enables the button.
    capture_->setEnabled(false);
    connect(capture_, &QPushButton::clicked, this, &CameraCaptureDialog::capture);
    row->addWidget(capture_);
    column->addLayout(row);
    // Escape and the window's close button arrive here. So does the `reject()` made by `finish`
    // itself, which `answered_` then stops.
    connect(this, &QDialog::rejected, this, [this] { finish(std::nullopt); });
    // This comes last because it can fail at once, and `fail` needs the status label to show why.
    buildCamera();
}

CameraCaptureDialog::~CameraCaptureDialog()
{
    if (camera_) camera_->stop();
    // Covers a dialog destroyed without being closed, for instance with its parent: `done_` still
    // hears none, so it must bear being called during destruction.
    if (!std::exchange(answered_, true) && done_) done_(std::nullopt);
}

void CameraCaptureDialog::buildCamera()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    // The camera, photo and recorder pointers stay null on this path, so `finish` tests `camera_`
    // before stopping it.
    if (device.isNull()) return fail(pick("No camera available on this device.", "لا تتوفر كاميرا على هذا الجهاز."));
    session_ = new QMediaCaptureSession(this);
    camera_ = new QCamera(device, this);
    sink_ = new QVideoSink(this);
    session_->setCamera(camera_);
    session_->setVideoOutput(sink_);
    connect(sink_, &QVideoSink::videoFrameChanged, this, &CameraCaptureDialog::showFrame);
    connect(camera_, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) { fail(text); });
    // Only one of `image_` and `recorder_` is created, and `capture` tells the modes apart by
    // which one is set.
    if (mode_ == Mode::photo) {
        image_ = new QImageCapture(this);
        image_->setFileFormat(QImageCapture::JPEG);
        session_->setImageCapture(image_);
        connect(image_, &QImageCapture::imageSaved, this, [this](int, const QString& path) { finish(path); });
        connect(image_, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error, const QString& text) { fail(text); });
    } else {
        recorder_ = new QMediaRecorder(this);
        QMediaFormat format(QMediaFormat::MPEG4);
        format.setVideoCodec(QMediaFormat::VideoCodec::H264);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        recorder_->setMediaFormat(format);
        session_->setRecorder(recorder_);
        connect(recorder_, &QMediaRecorder::errorOccurred, this,
                [this](QMediaRecorder::Error, const QString& text) { fail(text); });
        connect(recorder_, &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState state) {
            // The clip is taken when the recorder reports that it has stopped, not right after
            // `stop()`, which may return before the file is complete. A stop caused by cancelling
            // finds `answered_` set and delivers nothing.
            if (state != QMediaRecorder::StoppedState || answered_) return;
            // The recorder's own location is used, since it can differ from the one asked for.
            const QString path = recorder_->actualLocation().toLocalFile();
            if (path.isEmpty() || !QFileInfo::exists(path)) return fail(pick("The clip was not saved.", "لم يتم حفظ المقطع."));
            finish(path);
        });
    }
    log_(false, QStringLiteral("Camera: starting %1").arg(device.description()));
    // Started after all the signals are connected, so that an early error is heard.
    camera_->start();
}

void CameraCaptureDialog::showFrame(const QVideoFrame& frame)
{
    const QImage image = frame.toImage();
    if (image.isNull()) return;
    // The frame is fitted with its shape kept: 1280 x 720 is shown as 480 x 270.
    view_->setPixmap(QPixmap::fromImage(image.scaled(kViewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // What follows runs for the first frame only. Enabling the button on each frame would undo the
    // disabling done by `capture` and `fail`.
    if (std::exchange(shown_, true)) return;
    capture_->setEnabled(true);
    log_(false, QStringLiteral("Camera: first frame shown (%1x%2)").arg(image.width()).arg(image.height()));
    emit ready();
}

QString CameraCaptureDialog::targetPath(const char* extension) const
{
    // The user's own cache, never the shared temporary folder; a capture is
    // read by the sender soon after, so one a day old has served.
    const QString folder = platform::privateCacheFolder(QStringLiteral("captures"));
    // An empty path means there is no private folder; `capture` reports that instead of saving
    // elsewhere.
    if (folder.isEmpty()) return {};
    platform::removeFilesOlderThan(folder, kCaptureKeptSeconds);
    return platform::unguessableName(folder, QStringLiteral("orvo_camera"), QLatin1String(extension));
}

void CameraCaptureDialog::capture()
{
    if (image_) {
        // Disabled before the request, so a second click cannot ask for another photo while this
        // one is being saved.
        capture_->setEnabled(false);
        const QString target = targetPath("jpg");
        if (target.isEmpty()) return fail(pick("The photo cannot be saved: no private folder for it.", "تعذر حفظ الصورة: لا يوجد مجلد خاص لها."));
        // A negative id means the request was not accepted. Otherwise the result comes later,
        // through `imageSaved` or `errorOccurred`.
        if (image_->captureToFile(target) < 0) fail(image_->errorString());
        return;
    }
    if (!recorder_) return;
    // While recording, the same button means "Stop". It stays disabled from here, and the state
    // handler set in `buildCamera` delivers the clip.
    if (recorder_->recorderState() == QMediaRecorder::RecordingState) {
        capture_->setEnabled(false);
        recorder_->stop();
        return;
    }
    const QString target = targetPath("mp4");
    if (target.isEmpty()) return fail(pick("The clip cannot be saved: no private folder for it.", "تعذر حفظ المقطع: لا يوجد مجلد خاص له."));
    // The location must be set before `record()`, which opens the output.
    recorder_->setOutputLocation(QUrl::fromLocalFile(target));
    recorder_->record();
    capture_->setText(pick("Stop", "إيقاف"));
}

void CameraCaptureDialog::fail(const QString& why)
{
    log_(true, QStringLiteral("Camera: ") + why);
    // `done_` is not called here: the user reads the reason first, and closing the dialog then
    // answers with none.
    if (status_) status_->setText(why.isEmpty() ? pick("The camera failed.", "تعطلت الكاميرا.") : why);
    if (capture_) capture_->setEnabled(false);
}

void CameraCaptureDialog::finish(const std::optional<QString>& path)
{
    // The flag is set before anything else because `reject()` below emits `rejected`, which calls
    // this method again.
    if (std::exchange(answered_, true)) return;
    if (camera_) camera_->stop();
    // The answer goes out before the dialog closes, so the dialog still exists while `done_` runs.
    if (done_) done_(path);
    // Without a path, `reject()` is called only while the dialog is visible; when `rejected` led
    // here it is already hidden and needs no second closing.
    if (path) accept();
    else if (isVisible()) reject();
}

}  // namespace orvo

#include "moc_camera_capture_dialog.cpp"
