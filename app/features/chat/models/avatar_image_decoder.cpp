/*
 * Reads the picture's size first, refuses an oversized one before any pixels are decoded, then
 * scales and cuts a centred square.
 */
#include "app/features/chat/models/avatar_image_decoder.h"

#include <QImageReader>

#include <cmath>

namespace orvo {

int AvatarImageDecoder::decodeSide(double radius) { return int(std::lround(3 * 2 * radius)); }

QImage AvatarImageDecoder::decode(const QString& path, double radius)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) return {};
    // Four bytes per pixel are assumed: 4096 × 4096 is exactly the limit and passes.
    if (qint64(stored.width()) * stored.height() * 4 > allocationLimitBytes) return {};
    const int side = decodeSide(radius);
    // Cover: the shorter side becomes `side`, then the centre is cut.
    const double scale = double(side) / std::min(stored.width(), stored.height());
    // Lets a capable format shrink while decoding; 1000 × 500 at radius 24 is read as 288 × 144.
    // Smaller pictures are enlarged only after reading.
    if (scale < 1 && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * scale))),
                                   std::max(1, int(std::lround(stored.height() * scale)))));
    QImage image = reader.read();
    if (image.isNull()) return {};
    image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

}  // namespace orvo
