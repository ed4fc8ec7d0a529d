// The video player: a backend that plays one local file into a surface
// (libmpv in the program, a fake in tests), the view with the standard
// desktop controls and keys (Space and the media keys play or pause, Left
// and Right seek 2 s, J and I 10 s, Up and Down the volume by 5 within
// 0..100, F full screen, Escape leaves it), and the full page with "Save to
// local". A file is opened by its path, never as a URL. UI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QSlider;
class QToolButton;

namespace orvo::media {
struct LoadedMediaModule;
}  // namespace orvo::media

namespace orvo {

class VideoPlayerBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VideoPlayerBackend() override = default;

    // Opens a local file by its path and starts playing; `started` or `failed` follows.
    virtual void open(const QString& path) = 0;
    virtual void setPaused(bool paused) = 0;
    [[nodiscard]] virtual bool paused() const = 0;
    virtual void seekBy(double seconds) = 0;
    virtual void seekTo(double seconds) = 0;
    virtual void setVolume(int volume) = 0;
    [[nodiscard]] virtual int volume() const = 0;
    [[nodiscard]] virtual double position() const = 0;
    [[nodiscard]] virtual double duration() const = 0;

signals:
    void started();
    void failed(const QString& error);
    void progressed();  // position, duration or pause changed
};

// The program's backend: libmpv drawing into `surface`'s native window, no
// configuration files, scripts, network or playlists of the file's own.
// `videoOutput` is mpv's "vo" ("null" in tests); empty: mpv's choice. Without
// the media module every open() fails with "Video playback is not available: <why>".
[[nodiscard]] std::unique_ptr<VideoPlayerBackend> makeMpvVideoBackend(QWidget* surface, const QString& videoOutput = {});
// The same over `module` instead of the process's media module.
[[nodiscard]] std::unique_ptr<VideoPlayerBackend> makeMpvVideoBackend(const media::LoadedMediaModule& module,
                                                                      QWidget* surface, const QString& videoOutput);

using VideoBackendFactory = std::function<std::unique_ptr<VideoPlayerBackend>(QWidget* surface)>;

class VideoPlayerView : public QWidget {
    Q_OBJECT
public:
    VideoPlayerView(const QString& path, const VideoBackendFactory& factory, QWidget* parent = nullptr);
    ~VideoPlayerView() override;

    [[nodiscard]] bool isReady() const { return ready_; }
    [[nodiscard]] VideoPlayerBackend* backend() const { return backend_.get(); }
    [[nodiscard]] QString statusText() const;

signals:
    void loadFailed(const QString& error);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void refreshControls();
    void toggleFullScreen();

    QString path_;
    VideoBackendFactory factory_;
    std::unique_ptr<VideoPlayerBackend> backend_;
    QWidget* surface_ = nullptr;
    QLabel* loading_ = nullptr;
    QWidget* controls_ = nullptr;
    QToolButton* play_ = nullptr;
    QSlider* seek_ = nullptr;
    QLabel* time_ = nullptr;
    QSlider* volume_ = nullptr;
    bool ready_ = false;
    bool started_ = false;
};

// The full page: a black top bar titled "Video" with back and a menu with
// "Save to local", over the view.
class VideoPlayerPage : public QWidget {
    Q_OBJECT
public:
    VideoPlayerPage(const QString& path, const QString& messageId, const VideoBackendFactory& factory,
                    std::function<QString()> downloadsFolder, QWidget* parent = nullptr);

    [[nodiscard]] VideoPlayerView* view() const { return view_; }
    // What "Save to local" does; the copy's path or the error follows in a notice.
    void saveToLocal();

signals:
    void closed();
    void saved(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString path_;
    QString messageId_;
    std::function<QString()> downloadsFolder_;
    VideoPlayerView* view_ = nullptr;
};

}  // namespace orvo
