/*
 * Decodes the bytes, scales the image and encodes it again, giving nothing when a step fails.
 */
#include "app/features/nursery/widgets/group_picture.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace orvo {

std::optional<QByteArray> GroupPicture::prepare(const QByteArray& bytes)
{
    QBuffer source;
    source.setData(bytes);
    if (!source.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&source);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0) return std::nullopt;
    // Keeps the proportions: 1200 x 800 gives 800 * 300 / 1200 = 200. A 3000 x 2 strip would round
    // to 0, so at least one row is kept.
    const int height = std::max(1, int(std::lround(double(image.height()) * kWidth / image.width())));
    const QImage scaled = image.scaled(kWidth, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    // JPEG holds no transparency, hence the format without alpha.
    if (!scaled.convertToFormat(QImage::Format_RGB32).save(&target, "JPEG", kQuality)) return std::nullopt;
    return out;
}

}  // namespace orvo
