// What picture, burst, video and document bubbles show, decided from the
// message row alone: the sending state (one rule for every kind), the
// overlay over the picture or the file's tile, the status lines, the
// duration badge and the burst grid. The bubble keeps no state: the row is
// rebuilt whenever a transfer writes its progress, so every value shown is
// the row's. Pure.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace orvo {

enum class MediaOverlay {
    none,            // the picture alone (a received video "paused")
    picture,         // the decoded picture
    upload,          // ring with the upload's progress, cancel while not completed
    retrySend,       // "Failed to send" with "SEND"
    download,        // ring with the download's progress and cancel
    downloadFailed,  // "Download failed" with "Download"
    waiting,         // a spinner: the file is on its way
    play,            // a video ready to play
};

// The document card's state, first match in this order.
enum class DocumentState { uploadFailed, uploading, sent, notDownloaded, downloading, downloadFailed, downloaded, other };

class MediaBubbleRules {
public:
    // Sending state, the same for pictures, videos and documents: an upload
    // "cancelled" or "failed" is not sending, one "pending" or "uploading"
    // is; then a status on its way ("pending", "encrypting", "uploading",
    // "inserting", "sending"); then an optimistic "temp_" id. The upload is
    // read on every row (a received row has none), so a received row can
    // never look like it is being sent.
    [[nodiscard]] static bool isSending(const chat::Message& m);
    [[nodiscard]] static bool isLocal(const QString& path) { return !path.isEmpty() && !path.startsWith(QLatin1String("http")); }
    // Progress 0..1 as a whole percentage, rounded; out of range clamped.
    [[nodiscard]] static int percent(double progress);
    [[nodiscard]] static QString uploadStatusText(const chat::Message& m);
    [[nodiscard]] static QString downloadStatusText(const chat::Message& m);
    // 65 s "01:05", 3723 s "01:02:03", negative as 0.
    [[nodiscard]] static QString duration(qint64 ms);

    // `path` is the resolved media path: local, "http..." or empty.
    [[nodiscard]] static MediaOverlay pictureOverlay(const chat::Message& m, bool own, const QString& path);
    [[nodiscard]] static MediaOverlay videoOverlay(const chat::Message& m, bool own);
    [[nodiscard]] static bool showsDuration(const chat::Message& m);
    [[nodiscard]] static DocumentState documentState(const chat::Message& m, bool own);
    // The document's action icon, and whether a tap on the card opens it.
    [[nodiscard]] static bool documentHasAction(DocumentState state);
    [[nodiscard]] static bool documentCardReacts(DocumentState state);
    // Whether the upload's cancel cross shows over the ring.
    [[nodiscard]] static bool canCancelUpload(const chat::Message& m);

    // Stored {"width","height"} of a picture or video; empty when either is missing or below 1.
    [[nodiscard]] static QSizeF storedSize(const std::optional<QString>& dimensions);

    struct BurstGrid {
        int columns = 2;
        int rows = 1;
        double slot = 0;       // side of a square slot
        double gridWidth = 0;  // W less 4 on each side
    };
    [[nodiscard]] static BurstGrid burstGrid(double maxWidth, int count);
};

}  // namespace orvo
