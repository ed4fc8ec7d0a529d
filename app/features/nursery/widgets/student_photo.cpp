/*
 * Turns picked image bytes into an in-memory JPEG of fixed width, or nothing when they cannot be
 * decoded or encoded.
 */
#include "app/features/nursery/widgets/student_photo.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace orvo {

std::optional<QByteArray> StudentPhoto::prepare(const QByteArray& bytes)
{
    QBuffer source;
    source.setData(bytes);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&source);
    // Applies the orientation tag while reading, so the width tested below is that of the upright
    // picture.
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Narrower images are enlarged: 200 x 100 becomes 400 x 200.
    const QImage scaled = image.width() == kWidth
        ? image
        : image.scaledToWidth(kWidth, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    if (!scaled.convertToFormat(QImage::Format_RGB32).save(&target, "JPEG", kQuality))
        return std::nullopt;
    return out;
}

QString StudentPhoto::notAnImageMessage(bool english)
{
    return english ? QStringLiteral("The chosen file is not an image.")
                   : QStringLiteral("الملف المختار ليس صورة.");
}

} // namespace orvo
