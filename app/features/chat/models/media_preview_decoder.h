// Decodes a picked picture at the size it is shown, never past an
// allocation limit: a picture whose whole decode would need more than the
// limit is refused before any pixel is read (a 10 MiB file can hold a
// picture of gigabytes). JPEG is decoded scaled down inside the decoder, so
// a 12-megapixel photo costs about what its tile shows. EXIF orientation is
// applied. Pure; any thread.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace orvo {

class MediaPreviewDecoder {
public:
    // 256 MiB: 64 megapixels at four bytes each.
    static constexpr qint64 allocationLimitBytes = 256LL * 1024 * 1024;

    enum class Fit { contain, cover };

    // The picture's size after orientation; invalid when unreadable.
    [[nodiscard]] static QSize storedSize(const QString& path);
    // Whether decoding the whole picture stays within `limit`.
    [[nodiscard]] static bool withinLimit(const QSize& stored, qint64 limit = allocationLimitBytes);
    // Fitted inside (contain) or covering and centred in (cover) `box`, never
    // scaled up; null when missing, undecodable or over the limit.
    [[nodiscard]] static QImage decode(const QString& path, const QSize& box, Fit fit,
                                       qint64 limit = allocationLimitBytes);
    // The whole picture (the editor's crop); null as above.
    [[nodiscard]] static QImage decodeFull(const QString& path, qint64 limit = allocationLimitBytes);
};

}  // namespace orvo
