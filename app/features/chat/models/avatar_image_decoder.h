// Decodes an avatar picture at three times its display size, never holding
// more than a bounded decode: a picture whose full decode would pass the
// limit is refused (the caller shows the initial). Pure; any thread.
#pragma once

#include <QImage>
#include <QString>

namespace orvo {

class AvatarImageDecoder {
public:
    // Bytes a decode may take (the stored picture's, before scaling).
    static constexpr qint64 allocationLimitBytes = 64LL * 1024 * 1024;

    // 3 × 2 × radius pixels per side, rounded: radius 24 decodes at 144.
    [[nodiscard]] static int decodeSide(double radius);
    // Scaled to cover the square and centred; null when the file is missing,
    // undecodable or over the limit.
    [[nodiscard]] static QImage decode(const QString& path, double radius);
};

}  // namespace orvo
