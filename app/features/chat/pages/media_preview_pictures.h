// The media preview's decoded pictures: each asked for at the size it is
// shown (a page, a strip tile), decoded on a small pool of its own under the
// decoder's allocation limit, and kept by path and size while the screen
// lives; a corner radius (pixels) gives it round, clear corners there too,
// so a tile is drawn as it is. The UI thread only looks up and draws; `ready` says when a picture
// (or its failure) has come. UI thread; closing never waits for a decode:
// what was not begun is dropped, what runs ends unseen.
#pragma once

#include "app/features/chat/models/media_preview_decoder.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace orvo {

class MediaPreviewPictures : public QObject {
    Q_OBJECT
public:
    explicit MediaPreviewPictures(QObject* parent = nullptr);
    ~MediaPreviewPictures() override;

    enum class State { loading, ready, failed };

    // The picture when decoded; otherwise its decode is started (once).
    [[nodiscard]] const QImage* picture(const QString& path, const QSize& box, MediaPreviewDecoder::Fit fit,
                                        int cornerRadius = 0);
    [[nodiscard]] State state(const QString& path, const QSize& box, MediaPreviewDecoder::Fit fit,
                              int cornerRadius = 0) const;
    // Decodes still running or waiting.
    [[nodiscard]] int pending() const { return pending_; }
    // Pictures asked for so far, decoded or not.
    [[nodiscard]] int requested() const { return int(entries_.size()); }

signals:
    void ready(const QString& path);

private:
    void startWaiting();
    [[nodiscard]] static QString keyOf(const QString& path, const QSize& box, MediaPreviewDecoder::Fit fit,
                                       int cornerRadius);

    // Set when the screen goes; decodes not begun then are skipped.
    std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
    struct Entry {
        State state = State::loading;
        QImage image;
    };
    QHash<QString, Entry> entries_;
    std::vector<std::function<void()>> waiting_;
    int pending_ = 0;
};

}  // namespace orvo
