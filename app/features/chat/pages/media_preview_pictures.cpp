#include "app/features/chat/pages/media_preview_pictures.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QPointer>
#include <QThread>

#include <algorithm>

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

}  // namespace

MediaPreviewPictures::MediaPreviewPictures(QObject* parent) : QObject(parent) {}

MediaPreviewPictures::~MediaPreviewPictures() { *closed_ = true; }

QString MediaPreviewPictures::keyOf(const QString& path, const QSize& box, MediaPreviewDecoder::Fit fit)
{
    return QStringLiteral("%1x%2:%3:").arg(box.width()).arg(box.height()).arg(int(fit)) + path;
}

const QImage* MediaPreviewPictures::picture(const QString& path, const QSize& box, MediaPreviewDecoder::Fit fit)
{
    const QString key = keyOf(path, box, fit);
    const auto found = entries_.constFind(key);
    if (found != entries_.constEnd()) return found->state == State::ready ? &found->image : nullptr;
    entries_.insert(key, Entry{});
    ++pending_;
    // The worker only carries the guard; it is read on the UI thread.
    QPointer<MediaPreviewPictures> self(this);
    decodePool().start([self, closed = closed_, path, box, fit, key] {
        if (*closed) return;
        QImage image = MediaPreviewDecoder::decode(path, box, fit);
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
    return nullptr;
}

MediaPreviewPictures::State MediaPreviewPictures::state(const QString& path, const QSize& box,
                                                        MediaPreviewDecoder::Fit fit) const
{
    const auto found = entries_.constFind(keyOf(path, box, fit));
    return found == entries_.constEnd() ? State::loading : found->state;
}

}  // namespace orvo
