#include "app/features/chat/pages/media_preview_pictures.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QMetaObject>
#include <QThreadPool>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace orvo {

namespace {

// One pool for every preview, so closing one never waits for its threads; a
// few threads fill the strip quickly and leave cores to the rest.
QThreadPool& decodePool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
        return made;
    }();
    return *pool;
}

// Decodes yield the processor to the UI thread and to the painter's own
// helper threads: at the same priority a woken decoder took the UI thread's
// core, and a paint waited for helpers queued behind decoders. Qt's thread
// priorities do nothing for ordinary Linux threads; a thread's nice value does.
void lowerThisThread()
{
#ifdef Q_OS_LINUX
    thread_local const bool lowered = setpriority(PRIO_PROCESS, id_t(gettid()), 10) == 0;
    (void)lowered;
#endif
}

QImage withRoundCorners(const QImage& image, int radius)
{
    QImage shaped(image.size(), QImage::Format_ARGB32_Premultiplied);
    shaped.fill(Qt::transparent);
    QPainter painter(&shaped);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(shaped.rect()), radius, radius);
    painter.fillPath(outline, QBrush(image));
    painter.end();
    return shaped;
}

}  // namespace

MediaPreviewPictures::MediaPreviewPictures(QObject* parent) : QObject(parent) {}

MediaPreviewPictures::~MediaPreviewPictures() { *closed_ = true; }

QString MediaPreviewPictures::keyOf(const QString& path, const QSize& box, MediaPreviewDecoder::Fit fit,
                                    int cornerRadius)
{
    return QStringLiteral("%1x%2:%3:%4:").arg(box.width()).arg(box.height()).arg(int(fit)).arg(cornerRadius) + path;
}

const QImage* MediaPreviewPictures::picture(const QString& path, const QSize& box, MediaPreviewDecoder::Fit fit,
                                            int cornerRadius)
{
    const QString key = keyOf(path, box, fit, cornerRadius);
    const auto found = entries_.constFind(key);
    if (found != entries_.constEnd()) return found->state == State::ready ? &found->image : nullptr;
    entries_.insert(key, Entry{});
    ++pending_;
    // The worker only carries the guard; it is read on the UI thread.
    QPointer<MediaPreviewPictures> self(this);
    waiting_.push_back([self, closed = closed_, path, box, fit, cornerRadius, key] {
        if (*closed) return;
        lowerThisThread();
        QImage image = MediaPreviewDecoder::decode(path, box, fit);
        if (cornerRadius > 0 && !image.isNull()) image = withRoundCorners(image, cornerRadius);
        QMetaObject::invokeMethod(
            qApp,
            [self, key, path, image = std::move(image)]() mutable {
                if (!self) return;
                Entry& entry = self->entries_[key];
                entry.state = image.isNull() ? State::failed : State::ready;
                entry.image = std::move(image);
                --self->pending_;
                emit self->ready(path);
            },
            Qt::QueuedConnection);
    });
    // Started after the paint that asked: decoders woken in the middle of
    // it would take processor time from the rest of that paint.
    if (waiting_.size() == 1) QTimer::singleShot(0, this, &MediaPreviewPictures::startWaiting);
    return nullptr;
}

void MediaPreviewPictures::startWaiting()
{
    for (std::function<void()>& decode : waiting_) decodePool().start(std::move(decode));
    waiting_.clear();
}

MediaPreviewPictures::State MediaPreviewPictures::state(const QString& path, const QSize& box,
                                                        MediaPreviewDecoder::Fit fit, int cornerRadius) const
{
    const auto found = entries_.constFind(keyOf(path, box, fit, cornerRadius));
    return found == entries_.constEnd() ? State::loading : found->state;
}

}  // namespace orvo
