#include "app/features/chat/pages/media_preview_pictures.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace orvo {

MediaPreviewPictures::MediaPreviewPictures(QObject* parent) : QObject(parent)
{
    // A few threads: enough to fill the strip quickly, leaving cores to the rest.
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
}

MediaPreviewPictures::~MediaPreviewPictures()
{
    pool_.clear();
    pool_.waitForDone();
}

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
    QPointer<MediaPreviewPictures> self(this);
    pool_.start([self, path, box, fit, key] {
        QImage image = MediaPreviewDecoder::decode(path, box, fit);
        QMetaObject::invokeMethod(
            self.data(),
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
