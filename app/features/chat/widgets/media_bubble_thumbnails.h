// The pictures the conversation's media bubbles draw, decoded on two worker
// threads at the size they are drawn (a cover of the box, never the full
// picture), in a cache bounded by bytes. A picture's header is read before
// anything is decoded: one over `maxPixels` or `maxSide` is refused, so a
// hostile file cannot make a decode allocate gigabytes. A video's still is
// its stored thumbnail, else "thumb_<id>.jpg" made once per message from
// the local video (never two at once for one message). Painting asks and
// gets what is there; a miss starts the work and `pictureReady` follows.
// UI thread.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QThreadPool>

#include <functional>

namespace orvo {

class MediaBubbleThumbnails : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxPixels = 64LL * 1000 * 1000;
    static constexpr int maxSide = 16384;
    static constexpr qint64 defaultCacheBytes = 64LL << 20;

    explicit MediaBubbleThumbnails(QObject* parent = nullptr, qint64 cacheBytes = defaultCacheBytes);
    ~MediaBubbleThumbnails() override;

    // The picture decoded to cover `pixels`; null while it is decoding (then
    // `pictureReady` comes) or when it could not be (`failed`).
    [[nodiscard]] QImage picture(const QString& messageId, const QString& path, QSize pixels);
    [[nodiscard]] bool failed(const QString& path) const { return failed_.contains(path); }
    // The picture's own size (oriented) once its header was read; empty before.
    [[nodiscard]] QSize pictureSize(const QString& path) const { return sizes_.value(path); }

    // Makes a still of `video` into `output` (a JPEG that fits 320 × 320); false when it cannot.
    using StillMaker = std::function<bool(const QString& video, const QString& output)>;
    // Where stills are made and how; without a maker no still is made.
    void setStillMaker(StillMaker maker, const QString& folder);
    // The still of a video message: `storedThumbnail` when local, else the
    // folder's "thumb_<id>.jpg", made from `localVideo` at most once per
    // message and video. Empty until there is one.
    [[nodiscard]] QString videoStill(const QString& messageId, const QString& storedThumbnail, const QString& localVideo);

    // Forgets every picture, size and still (the cold start of a benchmark).
    void clear();
    [[nodiscard]] int decodesStarted() const { return decodesStarted_; }
    [[nodiscard]] int stillsStarted() const { return stillsStarted_; }
    [[nodiscard]] bool busy() const { return !decoding_.isEmpty() || !stilling_.isEmpty(); }
    struct Decoded;  // a worker's result

signals:
    // `sizeChanged`: the picture's own size became known, so its box may change.
    void pictureReady(const QString& messageId, bool sizeChanged);

private:
    void finishDecode(const QString& key, const QString& messageId, const Decoded& decoded);

    QThreadPool pool_;
    QCache<QString, QImage> cache_;
    QHash<QString, QSize> sizes_;
    QSet<QString> failed_;
    QSet<QString> decoding_;
    StillMaker stillMaker_;
    QString stillFolder_;
    QHash<QString, QString> stills_;    // message id -> still ("" when none could be made)
    QHash<QString, QString> stillFrom_; // message id -> the video it was tried with
    QSet<QString> stilling_;
    int decodesStarted_ = 0;
    int stillsStarted_ = 0;
};

}  // namespace orvo
