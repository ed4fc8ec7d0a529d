// The composer's attachment rules: which extensions the media picker
// offers, the size limits (a size equal to a limit passes), the MIME type of
// a document by its name, the size texts and dialog text of the document
// path, the captions of media sends and the voice duration text. Pure; any
// thread.
#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

// A picked picture or video on its way to the media preview.
struct MediaPreviewItem {
    QString path;
    bool isVideo = false;
    bool operator==(const MediaPreviewItem&) const = default;
};

// What the media picker made of the chosen files.
struct MediaPick {
    std::vector<MediaPreviewItem> items;
    // Files were chosen and every one was skipped (missing or too large).
    bool allSkipped = false;
};

class AttachmentRules {
public:
    static constexpr qint64 mebibyte = 1'048'576;
    static constexpr qint64 imageLimitBytes = 10 * mebibyte;
    static constexpr qint64 videoLimitBytes = 100 * mebibyte;
    static constexpr qint64 documentLimitBytes = 10 * mebibyte;
    static constexpr char noValidMedia[] = "No valid images or videos selected. Images max 10MB, videos max 100MB.";
    static constexpr char mediaPickFailed[] = "Failed to select media. Please try again.";
    static constexpr char documentPickFailed[] = "Failed to select document. Please try again.";
    static constexpr char documentTooLargeTitle[] = "Document Too Large";

    [[nodiscard]] static const QStringList& imageExtensions();
    [[nodiscard]] static const QStringList& videoExtensions();
    // The images' then the videos'.
    [[nodiscard]] static const QStringList& allExtensions();

    // The text after the last "." of the name, in lower case (the whole
    // name when it has none).
    [[nodiscard]] static QString extensionOf(const QString& fileName);
    [[nodiscard]] static bool isVideoName(const QString& fileName);
    // The chosen files in order: missing ones and those over their limit dropped.
    [[nodiscard]] static MediaPick pickMedia(const QStringList& paths);

    [[nodiscard]] static QString documentMimeType(const QString& fileName);
    [[nodiscard]] static bool documentTooLarge(qint64 bytes) { return bytes > documentLimitBytes; }
    // "The selected document (10.5 MB) exceeds ..." with the empty line and the ask.
    [[nodiscard]] static QString documentTooLargeText(qint64 bytes);
    // 0 B, 1023 B, 1.0 KB, 1024.0 KB, 10.0 MB, 1.0 GB.
    [[nodiscard]] static QString fileSizeText(qint64 bytes);

    // An image or video entry's content: with view-once the trimmed caption
    // and the marker; without, the caption as it is or empty.
    [[nodiscard]] static QString entryCaption(const std::optional<QString>& caption, bool viewOnce);
    // What the messaging service gets: the same with view-once, else none
    // for an empty caption.
    [[nodiscard]] static std::optional<QString> serviceCaption(const std::optional<QString>& caption, bool viewOnce);
    // The preview's caption: trimmed, none when that is empty.
    [[nodiscard]] static std::optional<QString> previewCaption(const QString& typed);
    // "m:ss" (minutes may be padded): milliseconds; none when malformed.
    [[nodiscard]] static std::optional<qint64> voiceDurationMs(const QString& text);
    // Shortest text that reads back the same, ".0" on whole numbers, joined with ",".
    [[nodiscard]] static QString waveformText(const QList<double>& levels);
};

}  // namespace orvo
