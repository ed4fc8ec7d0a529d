/*
 * Turns a conversation entry and the boxes the bubble layout gave it into a stored description
 * that painting and hit-testing both read. The builder picks the kind, resolves the stored paths,
 * copies progress and status, and places the controls last, because their rectangles depend on the
 * kind, overlay or document state chosen before. Hit-testing and painting change none of those
 * fields, so new progress or a new status shows only once another face is built. A control that
 * isn't offered keeps an invalid rectangle, which both sides take as absent.
 */
#include "app/features/chat/widgets/media_bubble_face.h"

#include "app/features/chat/models/message_text.h"
#include "app/features/chat/widgets/media_bubble_files.h"
#include "app/features/chat/widgets/media_bubble_paint.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"
#include "chat/services/media_path_resolver.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <stdexcept>

namespace orvo {

using namespace media_paint;

QString MediaBubbleFace::resolve(const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty()) return {};
    // A remote path goes back before the resolver sees it. Only the first four characters are
    // compared, and case counts.
    if (stored->startsWith(QLatin1String("http"))) return *stored;
    try {
        return chat::MediaPathResolver::resolve(*stored);
    } catch (const std::logic_error&) {
        // After a logic_error an absolute path is still used as stored, while a relative one
        // becomes empty. Other exceptions, such as std::runtime_error, pass on to the caller.
        return QDir::isAbsolutePath(*stored) ? *stored : QString();
    }
}

std::unique_ptr<MediaBubbleFace> MediaBubbleFace::build(const ConversationEntry& entry, bool own,
                                                        const std::vector<QRectF>& boxes, const BubbleOptions& options)
{
    if (boxes.empty()) return nullptr;
    const chat::Message& m = entry.newest();
    auto face = std::make_unique<MediaBubbleFace>();
    face->messageId = m.id;
    face->own = own;
    face->sending = MediaBubbleRules::isSending(m);
    face->area = boxes.front();
    // Starts as the upload's progress; the download cases further down overwrite it, since one
    // field feeds whichever ring is drawn.
    face->percent = MediaBubbleRules::percent(m.uploadProgress);
    face->cancellable = MediaBubbleRules::canCancelUpload(m);
    if (entry.isBurst()) {
        face->kind = Kind::burst;
        // Stops at the shorter list: six messages with four boxes give four cells, and the last
        // two messages are neither drawn nor hit.
        for (std::size_t i = 0; i < boxes.size() && i < entry.messages.size(); ++i) {
            const chat::Message& c = *entry.messages[i];
            Cell cell{boxes[i], c.id, resolve(c.mediaPath), {}, {}};
            if (c.type == QLatin1String("video")) {
                // The source stays the video's own path here; paintBurst swaps in a still once the
                // cache names one.
                cell.video = cell.source;
                cell.storedThumbnail = resolve(c.videoThumbnailPath);
            }
            face->cells.push_back(cell);
        }
        return face;
    }
    face->path = resolve(m.mediaPath);
    const bool viewOnce = MessageText::isViewOnce(m.content);
    // Asked before the plain image and video branches, which would otherwise claim the message and
    // show its content in the bubble.
    if (viewOnce && (m.type == QLatin1String("image") || m.type == QLatin1String("video"))) {
        face->kind = Kind::viewOnce;
        face->mirrored = options.rightToLeft;
        face->consumed = options.consumedViewOnce.contains(m.id);
        return face;
    }
    if (m.type == QLatin1String("image")) {
        face->kind = Kind::picture;
        face->overlay = MediaBubbleRules::pictureOverlay(m, own, face->path);
        face->percent = face->overlay == MediaOverlay::download ? MediaBubbleRules::percent(m.downloadProgress.value_or(0))
                                                                : face->percent;
    } else if (m.type == QLatin1String("video")) {
        face->kind = Kind::video;
        face->overlay = MediaBubbleRules::videoOverlay(m, own);
        face->storedThumbnail = resolve(m.videoThumbnailPath);
        if (face->overlay == MediaOverlay::download) face->percent = MediaBubbleRules::percent(m.downloadProgress.value_or(0));
        if (face->overlay == MediaOverlay::upload) face->statusText = MediaBubbleRules::uploadStatusText(m);
        // The rule is asked first because the optional duration is dereferenced.
        if (MediaBubbleRules::showsDuration(m)) face->duration = MediaBubbleRules::duration(*m.mediaDuration);
    } else if (m.type == QLatin1String("document")) {
        face->kind = Kind::document;
        face->mirrored = options.rightToLeft;
        face->layOutDocument(m);
        return face;
    } else {
        return nullptr;
    }
    // Needs kind, overlay and cancellable in place, so it stays after the branches.
    face->layOutControls();
    return face;
}

void MediaBubbleFace::layOutDocument(const chat::Message& m)
{
    const QString original = m.originalFilename.value_or(QString());
    // The original name wins, then the last part of the resolved path, then a fixed word; an
    // original name that is present but empty counts as missing.
    fileName = !original.isEmpty() ? MediaBubbleFiles::safeFileName(original)
               : !path.isEmpty()   ? MediaBubbleFiles::safeFileName(QFileInfo(path).fileName())
                                   : QStringLiteral("Document");
    fileKind = documentBubbleKind(fileName, m.mediaMimeType.value_or(QString()));
    documentState = MediaBubbleRules::documentState(m, own);
    // Ten pixels in from its side of the card: with an area from 0 to 240 the tile spans 10 to 58,
    // or 182 to 230 when mirrored.
    tile = QRectF(mirrored ? area.right() - 58 : area.left() + 10, area.center().y() - 24, 48, 48);
    const QPointF c = tile.center();
    switch (documentState) {
    case DocumentState::uploadFailed: retry = QRectF(c.x() - 20, c.y() - 20, 40, 40); break;
    case DocumentState::uploading:
        documentRing = m.uploadStatus.has_value();
        // No ring means no cross is painted, so the cancel box must stay invalid too.
        if (documentRing && cancellable) cancel = QRectF(c.x() - 20, c.y() - 20, 40, 40);
        break;
    case DocumentState::downloading:
        documentRing = true;
        percent = MediaBubbleRules::percent(m.downloadProgress.value_or(0));
        cancel = QRectF(c.x() - 20, c.y() - 20, 40, 40);
        break;
    default: break;
    }
    if (documentState == DocumentState::uploading) statusText = MediaBubbleRules::uploadStatusText(m);
    else if (!own && m.downloadStatus) statusText = MediaBubbleRules::downloadStatusText(m);
    // On the side away from the tile, 8 pixels in: 200 to 232 on a 240-wide card, or 8 to 40 when
    // mirrored.
    if (MediaBubbleRules::documentHasAction(documentState))
        action = QRectF(mirrored ? area.left() + 8 : area.right() - 40, area.center().y() - 16, 32, 32);
}

void MediaBubbleFace::layOutControls()
{
    const QPointF c = area.center();
    switch (overlay) {
    case MediaOverlay::upload:
        // The box's centre lands 12 pixels above the area's for a picture and 8 for a video, where
        // the painters centre the ring and cross. Move both together.
        if (cancellable) cancel = QRectF(c.x() - 25, c.y() - 25 - (kind == Kind::picture ? 12 : 8), 50, 50);
        break;
    case MediaOverlay::download: cancel = QRectF(c.x() - 30, c.y() - 42, 60, 60); break;
    case MediaOverlay::retrySend:
        retry = kind == Kind::video ? QRectF(c.x() - 30, c.y() - 30, 60, 60) : QRectF(c.x() - 40, c.y() + 30, 80, 32);
        break;
    case MediaOverlay::downloadFailed: retry = QRectF(c.x() - 56, c.y() + 28, 112, 32); break;
    default: break;
    }
}

BubbleHit MediaBubbleFace::hitTest(QPointF at) const
{
    // The controls lie inside the area, so they are tested first; otherwise a tap on them would
    // count as a tap on the media.
    if (cancel.isValid() && cancel.contains(at)) return {BubbleHitKind::cancelTransfer, messageId, {}};
    if (retry.isValid() && retry.contains(at)) {
        // Documents leave overlay at its default and the other kinds leave documentState at its
        // default, so one test serves both.
        const bool send = overlay == MediaOverlay::retrySend || documentState == DocumentState::uploadFailed;
        return {send && kind != Kind::burst ? BubbleHitKind::retrySend : BubbleHitKind::retryDownload, messageId, {}};
    }
    if (kind == Kind::burst) {
        for (const Cell& cell : cells) {
            if (cell.rect.contains(at)) return {BubbleHitKind::media, cell.messageId, {}};
        }
        return {};
    }
    if (kind == Kind::document) {
        if (action.isValid() && action.contains(at)) {
            if (own) return {BubbleHitKind::media, messageId, {}};
            if (documentState == DocumentState::downloadFailed) return {BubbleHitKind::retryDownload, messageId, {}};
            return {BubbleHitKind::saveDocument, messageId, {}};
        }
        // The card behind the action button answers only in states the rules let react, and not
        // while the message is being sent.
        if (area.contains(at) && MediaBubbleRules::documentCardReacts(documentState) && !sending)
            return {BubbleHitKind::media, messageId, {}};
        return {};
    }
    if (area.contains(at)) return {BubbleHitKind::media, messageId, {}};
    return {};
}

void MediaBubbleFace::paint(QPainter& painter, MediaBubbleThumbnails* thumbnails, const QColor& text, bool) const
{
    // The painters change pen, brush, font and opacity freely; this pair keeps that from reaching
    // whatever the caller draws next.
    painter.save();
    switch (kind) {
    case Kind::picture: paintPicture(painter, thumbnails, text); break;
    case Kind::video: paintVideo(painter, thumbnails, text); break;
    case Kind::document: paintDocument(painter, text); break;
    case Kind::viewOnce: paintViewOnce(painter, text); break;
    case Kind::burst: paintBurst(painter, thumbnails); break;
    }
    painter.restore();
}

}  // namespace orvo
