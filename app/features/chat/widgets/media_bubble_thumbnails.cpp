/*
 * Decodes pictures and makes video stills off the UI thread, and keeps the results for painting to
 * pick up. A request answers from what is stored, or else marks its key as in progress, starts a
 * job and returns empty. The job posts its result back with a queued call, so the cache, sets and
 * hashes change on the object's own thread and need no lock. A result whose key is no longer
 * marked is dropped.
 */
#include "app/features/chat/widgets/media_bubble_thumbnails.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

#include <cmath>

namespace orvo {

struct MediaBubbleThumbnails::Decoded {
    QImage image;
    QSize size;  // the picture's own
};

namespace {

// The header first; only a picture within the limits is decoded, scaled
// while decoding where the format can (JPEG) so the full picture is never held.
MediaBubbleThumbnails::Decoded decodeCover(const QString& path, QSize pixels)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize own = reader.size();
    // A file whose header tells no size is refused as well. 10000 x 8000 passes the side limit but
    // has 80 million pixels, over the 64 million allowed.
    if (!own.isValid() || own.width() > MediaBubbleThumbnails::maxSide || own.height() > MediaBubbleThumbnails::maxSide ||
        qint64(own.width()) * own.height() > MediaBubbleThumbnails::maxPixels)
        return {};
    // The Rotate90 bit is also set for 270 degrees and for mirrored quarter turns, so each of
    // these swaps width and height.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) own.transpose();
    // The larger ratio makes both sides reach the box: 4000 x 2000 for 500 x 500 gives max(0.125,
    // 0.25), so 1000 x 500. At 1 or more the picture keeps its own size.
    const double scale = std::max(double(pixels.width()) / own.width(), double(pixels.height()) / own.height());
    QSize decodeAt = own;
    if (scale < 1) {
        decodeAt = QSize(std::max(1, int(std::ceil(own.width() * scale))), std::max(1, int(std::ceil(own.height() * scale))));
        // The reader scales before it rotates.
        reader.setScaledSize(reader.transformation() & QImageIOHandler::TransformationRotate90 ? decodeAt.transposed()
                                                                                                : decodeAt);
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.size() != decodeAt) image = image.scaled(decodeAt, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {image.convertToFormat(QImage::Format_ARGB32_Premultiplied), own};
}

}  // namespace

MediaBubbleThumbnails::MediaBubbleThumbnails(QObject* parent, qint64 cacheBytes) : QObject(parent)
{
    pool_.setMaxThreadCount(2);
    // Below the UI thread: a busy machine gives the frames the processor first.
    pool_.setThreadPriority(QThread::LowPriority);
    cache_.setMaxCost(cacheBytes);
}

MediaBubbleThumbnails::~MediaBubbleThumbnails()
{
    pool_.clear();
    pool_.waitForDone();
}

QImage MediaBubbleThumbnails::picture(const QString& messageId, const QString& path, QSize pixels)
{
    // Failure is kept by path, so no size of that file is tried again until clear().
    if (path.isEmpty() || pixels.isEmpty() || failed_.contains(path)) return {};
    const QString key = QStringLiteral("%1@%2x%3").arg(path).arg(pixels.width()).arg(pixels.height());
    if (const QImage* hit = cache_.object(key)) return *hit;
    if (decoding_.contains(key)) return {};
    decoding_.insert(key);
    ++decodesStarted_;
    pool_.start([this, key, messageId, path, pixels] {
        const Decoded decoded = decodeCover(path, pixels);
        // The destructor waits for the pool, so `this` outlives the job;
        // the posted call is dropped if the object goes first.
        QMetaObject::invokeMethod(this, [this, key, messageId, decoded] { finishDecode(key, messageId, decoded); },
                                  Qt::QueuedConnection);
    });
    return {};
}

void MediaBubbleThumbnails::finishDecode(const QString& key, const QString& messageId, const Decoded& decoded)
{
    if (!decoding_.remove(key)) return;  // cleared meanwhile
    const QString path = key.left(key.lastIndexOf(QLatin1Char('@')));
    if (decoded.image.isNull()) {
        failed_.insert(path);
        emit pictureReady(messageId, false);
        return;
    }
    // An unknown path gives an invalid size, so a file's first decode reports a change and another
    // box size of the same file does not.
    const bool sizeChanged = sizes_.value(path) != decoded.size;
    sizes_.insert(path, decoded.size);
    cache_.insert(key, new QImage(decoded.image), std::max<qint64>(1, decoded.image.sizeInBytes()));
    emit pictureReady(messageId, sizeChanged);
}

void MediaBubbleThumbnails::setStillMaker(StillMaker maker, const QString& folder)
{
    stillMaker_ = std::move(maker);
    stillFolder_ = folder;
}

QString MediaBubbleThumbnails::videoStill(const QString& messageId, const QString& storedThumbnail, const QString& localVideo)
{
    if (!storedThumbnail.isEmpty() && !storedThumbnail.startsWith(QLatin1String("http")) && !failed_.contains(storedThumbnail))
        return storedThumbnail;
    // An empty still counts as an answer too: a failed try is repeated only once localVideo
    // differs, as when "" becomes a path.
    if (const auto it = stills_.constFind(messageId); it != stills_.constEnd() && stillFrom_.value(messageId) == localVideo)
        return *it;
    if (stilling_.contains(messageId) || stillFolder_.isEmpty()) return {};
    // A file name of the message id only when it is one (ids come from peers).
    for (const QChar c : messageId) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))) return {};
    }
    stilling_.insert(messageId);
    stillFrom_.insert(messageId, localVideo);
    ++stillsStarted_;
    const QString output = QDir(stillFolder_).filePath(QStringLiteral("thumb_%1.jpg").arg(messageId));
    // The maker and folder are copied into the job, so a later setStillMaker() does not reach work
    // already started.
    pool_.start([this, messageId, output, localVideo, maker = stillMaker_, folder = stillFolder_] {
        QString still;
        if (QFileInfo::exists(output)) {
            still = output;
        } else if (maker && !localVideo.isEmpty() && !localVideo.startsWith(QLatin1String("http")) &&
                   QFileInfo(localVideo).isFile() && QDir().mkpath(folder) && maker(localVideo, output)) {
            still = output;
        }
        QMetaObject::invokeMethod(this, [this, messageId, still] {
            if (!stilling_.remove(messageId)) return;
            stills_.insert(messageId, still);
            if (!still.isEmpty()) emit pictureReady(messageId, false);
        }, Qt::QueuedConnection);
    });
    return {};
}

void MediaBubbleThumbnails::clear()
{
    // The pool is emptied before the sets: no job is then left running, and results already posted
    // find their keys gone and are ignored.
    pool_.clear();
    pool_.waitForDone();
    cache_.clear();
    sizes_.clear();
    failed_.clear();
    decoding_.clear();
    stills_.clear();
    stillFrom_.clear();
    stilling_.clear();
}

}  // namespace orvo
