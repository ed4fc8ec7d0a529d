// Turns a preview picture's bytes into the image the card draws: PNG, JPEG,
// WebP or the first frame of a GIF (never SVG or anything else), told by its
// content, not its name or header. A picture whose dimensions are absurd is
// refused before any pixel is decoded, and decoding runs under an allocation
// limit; the result is cropped to fill `target` (the card's picture area in
// device pixels). Pure; runs on the fetch workers.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

namespace orvo::chat {

class PreviewPictureDecoder {
public:
    static constexpr qint64 kMaxPixels = 4096LL * 4096LL;
    static constexpr int kAllocationLimitMb = 80;

    // A null image when the bytes are not an accepted picture or too large.
    [[nodiscard]] static QImage decode(const QByteArray& bytes, const QSize& target);
    // The centred part of an image of `size` with the shape of `target`.
    [[nodiscard]] static QRect fillRect(const QSize& size, const QSize& target);
};

}  // namespace orvo::chat
