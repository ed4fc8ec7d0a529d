// What a picture, burst, video, document or view-once bubble shows inside the
// boxes the bubble layout gave it, and where its controls are: built once
// with the layout from the message rows, painted from the thumbnails cache
// (a picture not decoded yet shows its box's waiting state, never a
// different size), and hit-tested so the controls drawn are what react.
// UI thread.
#pragma once

#include "app/features/chat/models/conversation_entries_model.h"
#include "app/features/chat/widgets/document_bubble_kind.h"
#include "app/features/chat/widgets/media_bubble_rules.h"
#include "app/features/chat/widgets/message_bubble_options.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace orvo {

class MediaBubbleThumbnails;

struct MediaBubbleFace {
    enum class Kind { picture, burst, video, document, viewOnce };
    struct Cell {
        QRectF rect;
        QString messageId;
        QString source;  // what the cell draws: the picture, or a video's still or remote path
        QString video;   // a video cell's local file, for its still
        QString storedThumbnail;
    };

    Kind kind = Kind::picture;
    QString messageId;
    bool own = false;
    bool sending = false;
    bool consumed = false;  // a view-once message already opened
    MediaOverlay overlay = MediaOverlay::none;
    QRectF area;  // the picture or video area, or the document card
    QString path; // the resolved media path: local, "http..." or empty
    QString storedThumbnail;
    std::vector<Cell> cells;
    int percent = 0;
    bool cancellable = false;
    QString statusText;
    QString duration;
    // Documents.
    QString fileName;
    DocumentBubbleKind fileKind;
    DocumentState documentState = DocumentState::sent;
    bool documentRing = false;
    bool mirrored = false;  // a right-to-left page: a document's tile or the view-once badge at the right
    QRectF tile;
    QRectF action;
    // Controls, in the row's coordinates; invalid when not shown.
    QRectF cancel;
    QRectF retry;  // "SEND" of a failed send, or "Download" of a failed download

    // The resolved path of a stored media path ("http..." unchanged; empty
    // when it climbs out of the media folders or none are set up).
    [[nodiscard]] static QString resolve(const std::optional<QString>& stored);
    // Null for kinds this face does not draw (voice, audio).
    [[nodiscard]] static std::unique_ptr<MediaBubbleFace> build(const ConversationEntry& entry, bool own,
                                                                const std::vector<QRectF>& boxes,
                                                                const BubbleOptions& options);
    [[nodiscard]] BubbleHit hitTest(QPointF at) const;
    void paint(QPainter& painter, MediaBubbleThumbnails* thumbnails, const QColor& text, bool dark) const;

private:
    void paintPicture(QPainter& painter, MediaBubbleThumbnails* thumbnails, const QColor& text) const;
    void paintVideo(QPainter& painter, MediaBubbleThumbnails* thumbnails, const QColor& text) const;
    void paintDocument(QPainter& painter, const QColor& text) const;
    void paintViewOnce(QPainter& painter, const QColor& text) const;
    void paintBurst(QPainter& painter, MediaBubbleThumbnails* thumbnails) const;
    void layOutDocument(const chat::Message& m);
    void layOutControls();
};

}  // namespace orvo
