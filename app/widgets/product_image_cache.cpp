/*
 * Turns product image bytes into small pixmaps and keeps them per product id. image() answers at
 * once from embedded bytes, the cache or the set of ids without a picture; otherwise it queues the
 * id, and a zero-delay timer runs readQueued(), which loads, decodes, stores and signals so that
 * views ask again. A generation counter tells which read pictures are out of date, and a
 * process-wide set of live caches lets one eviction reach them all.
 */
#include "app/widgets/product_image_cache.h"

#include <QBuffer>
#include <QImageReader>
#include <QTimer>

#include <algorithm>

namespace orvo {

namespace {

QSet<ProductImageCache*>& liveCaches()
{
    static QSet<ProductImageCache*> caches;
    return caches;
}

// Zero marks an entry read through the loader, so a hash of 0 becomes 1.
size_t keyOf(const QByteArray& bytes) { return std::max<size_t>(1, qHash(bytes)); }

}  // namespace

ProductImageCache::ProductImageCache(Loader loader, QObject* parent, int maxCostKb)
    : QObject(parent), loader_(std::move(loader))
{
    images_.setMaxCost(maxCostKb);
    liveCaches().insert(this);
}

ProductImageCache::~ProductImageCache() { liveCaches().remove(this); }

QPixmap ProductImageCache::decode(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // In megabytes: kMaxPixels at four bytes each is about 153, so a picture that just passes the
    // pixel check still fits. The limit is static in Qt and holds for other readers in the process
    // too.
    reader.setAllocationLimit(256);
    // A format that cannot tell its size before decoding gives an invalid one and is refused.
    const QSize declared = reader.size();
    if (!declared.isValid() || qint64(declared.width()) * declared.height() > kMaxPixels) return {};
    // Scaled while decoding where the format allows it: a large photo never
    // lands in memory at full size.
    if (declared.width() > kSide && declared.height() > kSide)
        reader.setScaledSize(declared.scaled(kSide, kSide, Qt::KeepAspectRatioByExpanding));
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Both sides must exceed kSide: 4000 x 3000 becomes 341 x 256, while a 4000 x 200 strip keeps
    // its size.
    if (image.width() > kSide && image.height() > kSide)
        image = image.scaled(kSide, kSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return QPixmap::fromImage(std::move(image));
}

void ProductImageCache::store(const QString& productId, const QPixmap& pixmap, size_t bytesKey)
{
    // Kilobytes at four bytes a pixel: 256 x 256 costs 256, and a tiny icon that would round to 0
    // costs 1.
    const int cost = std::max(1, static_cast<int>(qint64(pixmap.width()) * pixmap.height() * 4 / 1024));
    images_.insert(productId, new Entry{pixmap, bytesKey, generation_}, cost);
}

QPixmap ProductImageCache::image(const QString& productId, const std::optional<QByteArray>& embedded)
{
    const bool carries = embedded && !embedded->isEmpty();
    if (carries) {
        const size_t key = keyOf(*embedded);
        if (const Entry* entry = images_.object(productId); entry && entry->bytesKey == key) return entry->pixmap;
        const QPixmap pixmap = decode(*embedded);
        if (pixmap.isNull()) {
            images_.remove(productId);
            missing_.insert(productId);
        } else {
            missing_.remove(productId);
            store(productId, pixmap, key);
        }
        return pixmap;
    }
    if (const Entry* entry = images_.object(productId)) {
        // Shown until the new read lands: no blank card between the two.
        if (entry->bytesKey == 0 && entry->generation != generation_ && loader_) enqueue(productId);
        return entry->pixmap;
    }
    if (missing_.contains(productId)) return {};
    if (!loader_) {
        missing_.insert(productId);
        return {};
    }
    enqueue(productId);
    return {};
}

void ProductImageCache::enqueue(const QString& productId)
{
    // Repeated paints ask for the same id; queued_ keeps it in the queue once.
    if (!queued_.contains(productId)) {
        queued_.insert(productId);
        queue_.append(productId);
    }
    if (!readScheduled_) {
        readScheduled_ = true;
        QTimer::singleShot(0, this, &ProductImageCache::readQueued);
    }
}

void ProductImageCache::revalidate()
{
    ++generation_;
    missing_.clear();
    emit imagesArrived();
}

void ProductImageCache::readQueued()
{
    // Cleared first, so an id queued from here on can schedule a turn. With 14 ids waiting, the
    // turns read 6, 6 and 2.
    readScheduled_ = false;
    bool arrived = false;
    for (int n = 0; n < kReadsPerTurn && !queue_.isEmpty(); ++n) {
        const QString id = queue_.takeFirst();
        queued_.remove(id);
        const auto bytes = loader_(id);
        const QPixmap pixmap = bytes && !bytes->isEmpty() ? decode(*bytes) : QPixmap();
        if (pixmap.isNull()) {
            // A picture shown until now is gone from the product.
            if (images_.remove(id)) arrived = true;
            missing_.insert(id);
        } else {
            store(id, pixmap, 0);
            arrived = true;
        }
    }
    if (!queue_.isEmpty()) {
        readScheduled_ = true;
        QTimer::singleShot(0, this, &ProductImageCache::readQueued);
    }
    if (arrived) emit imagesArrived();
}

void ProductImageCache::evict(const QString& productId)
{
    images_.remove(productId);
    missing_.remove(productId);
}

void ProductImageCache::evictEverywhere(const QString& productId)
{
    for (ProductImageCache* cache : liveCaches()) {
        cache->evict(productId);
        emit cache->imagesArrived();
    }
}

void ProductImageCache::clear()
{
    // A turn already scheduled still fires and finds the queue empty, so readScheduled_ is left as
    // it is.
    images_.clear();
    missing_.clear();
    queue_.clear();
    queued_.clear();
}

}  // namespace orvo

#include "moc_product_image_cache.cpp"
