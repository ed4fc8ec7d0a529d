// Product images by product id, decoded and scaled once, shared by the till's
// grid and the inventory's cards. A view asks for an image while it paints;
// ids not yet known are read a few at a time from the event loop afterwards,
// so painting never waits on the disk; `imagesArrived` asks for a repaint.
// Decoded images are held up to a total cost in kilobytes; least recently
// used go first. Bytes a product carries win over the cache, and a saved
// product's entry is evicted in every cache of the process; after a change
// of the stored products, read pictures are read again as they show. Undecodable,
// oversized or huge-to-decode bytes give no image (the caller's placeholder).
// UI thread; owned by the page that shows the images.
#pragma once

#include <QByteArray>
#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace orvo {

class ProductImageCache : public QObject {
    Q_OBJECT
public:
    // The stored image bytes of a product, nothing when it has none.
    using Loader = std::function<std::optional<QByteArray>(const QString& productId)>;
    static constexpr int kSide = 256;
    static constexpr int kReadsPerTurn = 6;
    // About 400 thumbnails of 256 x 256.
    static constexpr int kDefaultCostKb = 100 * 1024;
    // Larger bytes, or a picture declaring more pixels, are refused unread.
    static constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
    static constexpr qint64 kMaxPixels = 40LL * 1000 * 1000;

    explicit ProductImageCache(Loader loader, QObject* parent = nullptr, int maxCostKb = kDefaultCostKb);
    ~ProductImageCache() override;

    // The image, a null pixmap while unknown or when there is none.
    // `embedded` are bytes the product already carries; they win.
    [[nodiscard]] QPixmap image(const QString& productId, const std::optional<QByteArray>& embedded);
    // Known to have no image (a text tile for good, until evicted).
    [[nodiscard]] bool hasNone(const QString& productId) const { return missing_.contains(productId); }
    // The product's picture changed: read it again next time.
    void evict(const QString& productId);
    void clear();
    // Evicts the product in every live cache of the process.
    static void evictEverywhere(const QString& productId);
    // The stored pictures may have changed (a sync, an import): each read
    // picture is read again when next asked for, shown meanwhile, and a
    // product known to have none is asked again.
    void revalidate();

    // Scaled to at most kSide on the shorter side, under the limits above;
    // null when the bytes are no picture or exceed them.
    [[nodiscard]] static QPixmap decode(const QByteArray& bytes);

signals:
    void imagesArrived();

private:
    struct Entry {
        QPixmap pixmap;
        size_t bytesKey = 0;  // hash of the embedded bytes it came from, 0 when read
        quint64 generation = 0;  // of a read picture: read again once revalidate() moved on
    };
    void readQueued();
    void store(const QString& productId, const QPixmap& pixmap, size_t bytesKey);
    void enqueue(const QString& productId);

    Loader loader_;
    QCache<QString, Entry> images_;
    QSet<QString> missing_;
    QList<QString> queue_;
    QSet<QString> queued_;
    bool readScheduled_ = false;
    quint64 generation_ = 0;
};

}  // namespace orvo
