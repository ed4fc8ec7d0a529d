// The video player's libmpv backend (in the media module, loaded by the first
// player): one core per opened file, drawing into the surface's native window.
// mpv wakes this object from its own threads; events are drained on the UI thread.
#include "app/features/chat/pages/video_player.h"

#include "chat/media_module/media_module.h"
#include "chat/utils/logger.h"
#include "chat/voice/mpv_locked_down.h"

#include <QMetaObject>

#include <cmath>
#include <string_view>

namespace orvo {

namespace {

// Ids given to observeProperty() that come back as reply_userdata. They tell time, duration and
// volume apart, which all arrive as doubles.
enum VideoObserved : uint64_t { kVideoTime = 1, kVideoDuration, kVideoPause, kVideoVolume };

// Keeps the last values mpv reported, and the getters return those without asking the core. A null
// mpv_ means the engine never came up: the control calls then do nothing and open() reports the
// stored reason.
class MpvVideoBackend final : public VideoPlayerBackend {
public:
    // Options are set between create() and initialize(), because several of them count only at
    // start. A failure emits no signal here, as nobody can be connected yet; it is kept for
    // open().
    MpvVideoBackend(const media::LoadedMediaModule& module, QWidget* surface, const QString& videoOutput)
    {
        if (!module.api) {
            notAvailable(module.error);
            return;
        }
        // Only a pointer into the module's call table is kept, so that table must outlive this
        // backend.
        api_ = &module.api->mpv;
        mpv_handle* mpv = api_->create();
        if (!mpv) {
            notAvailable(QStringLiteral("the video engine did not start"));
            return;
        }
        chat::lockDownMpv(*api_, mpv);
        const auto set = [this, mpv](const char* name, const char* value) { api_->setOptionString(mpv, name, value); };
        set("osc", "no");
        set("input-vo-keyboard", "no");
        set("keep-open", "yes");
        set("hwdec", "no");
        // A named output, as tests use, also silences the sound; otherwise the outputs are limited
        // to those below.
        if (!videoOutput.isEmpty()) {
            set("vo", videoOutput.toUtf8().constData());
            set("ao", "null");
        } else {
            // Only outputs that draw into the surface: mpv's own fallbacks
            // (sdl, drm, the terminal) open a window or a screen of their own,
            // at the video's size. A software renderer is allowed.
            set("vo", "gpu,x11");
            set("gpu-sw", "yes");
        }
        if (surface) {
            // winId() creates the native window if there is none yet; mpv takes the id as decimal
            // text.
            const QByteArray wid = QByteArray::number(qulonglong(surface->winId()));
            set("wid", wid.constData());
        }
        if (const int code = api_->initialize(mpv); code < 0) {
            // Ended here, because mpv_ is not set yet and the destructor would skip this handle.
            api_->terminateDestroy(mpv);
            notAvailable(QString::fromUtf8(api_->errorString(code)));
            return;
        }
        // Set only after a successful start, so a non-null mpv_ stands for a running core.
        mpv_ = mpv;
        api_->observeProperty(mpv_, kVideoTime, "time-pos", MPV_FORMAT_DOUBLE);
        api_->observeProperty(mpv_, kVideoDuration, "duration", MPV_FORMAT_DOUBLE);
        api_->observeProperty(mpv_, kVideoPause, "pause", MPV_FORMAT_FLAG);
        api_->observeProperty(mpv_, kVideoVolume, "volume", MPV_FORMAT_DOUBLE);
        // Which output mpv chose and whether it drew into the surface: in the log.
        api_->requestLogMessages(mpv_, "info");
        api_->setWakeupCallback(mpv_, &MpvVideoBackend::wakeup, this);
    }
    ~MpvVideoBackend() override
    {
        if (!mpv_) return;
        // The callback goes first, so that no mpv thread calls into an object being destroyed.
        // Drains already queued are dropped by Qt along with the object.
        api_->setWakeupCallback(mpv_, nullptr, nullptr);
        // Synchronously: the video output draws into a window that goes next.
        api_->terminateDestroy(mpv_);
    }

    void open(const QString& path) override
    {
        // Emits failed before open() returns, so callers must connect first.
        if (!mpv_) return fail(unavailable_);
        toldPlaying_ = false;
        const QByteArray file = chat::mpvLocalFile(path);
        const char* command[] = {"loadfile", file.constData(), nullptr};
        // The code covers only the queuing of the command. A file that cannot be loaded is
        // reported later, by the end-of-file event.
        if (const int code = api_->commandAsync(mpv_, 0, command); code < 0) fail(QString::fromUtf8(api_->errorString(code)));
    }
    void setPaused(bool paused) override { setFlag("pause", paused); }
    bool paused() const override { return paused_; }
    void seekBy(double seconds) override { seek(seconds, "relative"); }
    void seekTo(double seconds) override { seek(seconds, "absolute"); }
    void setVolume(int volume) override
    {
        if (!mpv_) return;
        double v = volume;
        api_->setProperty(mpv_, "volume", MPV_FORMAT_DOUBLE, &v);
    }
    int volume() const override { return volume_; }
    double position() const override { return position_; }
    double duration() const override { return duration_; }

private:
    // Runs on an mpv thread, where the mpv API must not be called and no member may be touched; it
    // only posts a drain to this object's thread.
    static void wakeup(void* self)
    {
        QMetaObject::invokeMethod(static_cast<MpvVideoBackend*>(self), [s = static_cast<MpvVideoBackend*>(self)] { s->drain(); },
                                  Qt::QueuedConnection);
    }
    // One wakeup can stand for several events, so the queue is emptied each time. The zero timeout
    // keeps the UI thread from waiting, and a drain that finds nothing ends at once.
    void drain()
    {
        while (mpv_) {
            const mpv_event* event = api_->waitEvent(mpv_, 0);
            if (!event || event->event_id == MPV_EVENT_NONE) break;
            handle(*event);
        }
    }
    void handle(const mpv_event& event)
    {
        if (event.event_id == MPV_EVENT_LOG_MESSAGE) {
            const auto& m = *static_cast<const mpv_event_log_message*>(event.data);
            // The outputs' own lines ("vo/gpu" ...) and every warning.
            if ((m.prefix && std::string_view(m.prefix).substr(0, 2) == "vo") || m.log_level <= MPV_LOG_LEVEL_WARN)
                chat::Logger::info(QStringLiteral("Video player output: ") + QString::fromUtf8(m.text).trimmed());
        } else if (event.event_id == MPV_EVENT_FILE_LOADED) {
            chat::Logger::info(QStringLiteral("Video player loaded the clip"));
            emit started();
        } else if (event.event_id == MPV_EVENT_END_FILE) {
            const auto& end = *static_cast<const mpv_event_end_file*>(event.data);
            // Other reasons for the end, such as a stop, are no failure and pass silently.
            if (end.reason == MPV_END_FILE_REASON_ERROR) fail(QString::fromUtf8(api_->errorString(end.error)));
        } else if (event.event_id == MPV_EVENT_PROPERTY_CHANGE) {
            const auto& p = *static_cast<const mpv_event_property*>(event.data);
            // A property without a value at the moment comes without data; the last known value
            // stays.
            if (!p.data) return;
            // Pause is the only property observed as a flag, so its id need not be checked.
            if (p.format == MPV_FORMAT_FLAG) paused_ = *static_cast<int*>(p.data) != 0;
            if (p.format == MPV_FORMAT_DOUBLE) {
                const double v = *static_cast<double*>(p.data);
                // The getters' values are later cast to int, so infinite and NaN values are kept
                // out here.
                if (!std::isfinite(v)) return;
                if (event.reply_userdata == kVideoTime) {
                    position_ = v;
                    // Once per clip: what a watcher of the log can tell "playing" by.
                    if (v >= 1.0 && !toldPlaying_) {
                        toldPlaying_ = true;
                        chat::Logger::info(QStringLiteral("Video player is past the clip's first second"));
                    }
                }
                else if (event.reply_userdata == kVideoDuration) duration_ = v;
                else if (event.reply_userdata == kVideoVolume) volume_ = int(std::lround(v));
            }
            // Sent for a volume change too, so the volume slider follows as well.
            emit progressed();
        }
    }
    void fail(const QString& error)
    {
        chat::Logger::error(QStringLiteral("Video player failed: ") + error);
        emit failed(error);
    }
    // Changes no cached value: paused_ follows when mpv reports the property, so paused() can
    // return the old state for a moment.
    void setFlag(const char* name, bool on)
    {
        if (!mpv_) return;
        // mpv reads a flag as an int, so a bool's address would not do.
        int flag = on ? 1 : 0;
        api_->setProperty(mpv_, name, MPV_FORMAT_FLAG, &flag);
    }
    // Sends the amount as text: seekBy(-10) becomes "seek -10 relative", seekTo(0) becomes "seek 0
    // absolute". The new position arrives later as a property change.
    void seek(double seconds, const char* mode)
    {
        if (!mpv_) return;
        const QByteArray amount = QByteArray::number(seconds);
        const char* command[] = {"seek", amount.constData(), mode, nullptr};
        api_->commandAsync(mpv_, 0, command);
    }
    // Stores and logs the reason; open() hands it out through failed on each call.
    void notAvailable(const QString& why)
    {
        unavailable_ = QStringLiteral("Video playback is not available: ") + why;
        chat::Logger::error(unavailable_);
    }

    const media::MpvCalls* api_ = nullptr;
    mpv_handle* mpv_ = nullptr;
    QString unavailable_;
    // Starting values, returned by the getters until mpv reports its own.
    bool paused_ = false;
    double position_ = 0;
    bool toldPlaying_ = false;
    double duration_ = 0;
    int volume_ = 100;
};

}  // namespace

// Uses the process-wide media module; the overload below takes the module from its caller. Both
// return a backend even when the engine is not available, never null, so the reason reaches the
// user through open().
std::unique_ptr<VideoPlayerBackend> makeMpvVideoBackend(QWidget* surface, const QString& videoOutput)
{
    return std::make_unique<MpvVideoBackend>(media::mediaModule(), surface, videoOutput);
}

std::unique_ptr<VideoPlayerBackend> makeMpvVideoBackend(const media::LoadedMediaModule& module, QWidget* surface,
                                                        const QString& videoOutput)
{
    return std::make_unique<MpvVideoBackend>(module, surface, videoOutput);
}

}  // namespace orvo
