// What a received medium may become on this disk, decided before anything is
// fetched or written: the message id must be UUID text and the type a known
// kind before a file name is built from them; a document's name from the
// sender is cut down to a safe base name; each kind has a largest size.
#pragma once

#include <QString>

#include <optional>

namespace orvo::chat {

struct CacheTarget {
    QString folder;    // directly in the documents folder
    QString fileName;
};

class MediaDownloadRules {
public:
    static constexpr qint64 kMiB = 1048576;
    static constexpr qint64 kTagBytes = 16;
    // A longest document base name, in UTF-8 bytes: the whole file name stays
    // well inside the 255 bytes a Linux file system allows.
    static constexpr int kMaxNameBytes = 120;

    [[nodiscard]] static bool isMessageId(const QString& text);
    // "image", "voice", "audio", "video", "document", "sticker".
    [[nodiscard]] static bool isDownloadableType(const QString& type);
    // The largest plain file of a kind: pictures and documents 10 MiB, videos
    // 100 MiB (the sending limits), voice notes and audio 25 MiB, stickers 1 MiB.
    [[nodiscard]] static std::optional<qint64> sizeLimit(const QString& type);
    // The most bytes a download of that kind may bring: the kind's limit, or
    // the declared size when smaller, plus the tag. None: not allowed at all
    // (unknown kind, or a declared size past the limit or below zero).
    [[nodiscard]] static std::optional<qint64> maxDownloadBytes(const QString& type, std::optional<qint64> declaredSize,
                                                                QString* refusal);
    // The cache folder and file name; none (with `error` set) for a bad id or kind.
    [[nodiscard]] static std::optional<CacheTarget> targetFor(const QString& type, const QString& messageId,
                                                              const std::optional<QString>& originalName,
                                                              QString* error);
    // A sender's file name as a base name of this folder: separators and
    // control characters replaced, leading dots and spaces dropped, bounded
    // length with its extension kept; empty when nothing usable is left.
    [[nodiscard]] static QString safeDocumentName(const QString& name);
};

}  // namespace orvo::chat
