/*
 * Decodes a picture in stages, cheapest refusal first: detected format, then declared dimensions,
 * then pixels. fillRect is used twice, on the declared size to choose a decoding scale and on the
 * decoded size to crop.
 */
#include "chat/link_preview/preview_picture_decoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace orvo::chat {

namespace {

bool isAcceptedFormat(const QByteArray& format)
{
    return format == "png" || format == "jpeg" || format == "jpg" || format == "webp" || format == "gif";
}

}  // namespace

QRect PreviewPictureDecoder::fillRect(const QSize& size, const QSize& target)
{
    // The larger ratio makes the picture cover the target. A 400x400 picture for a 200x100 target
    // gives max(0.5, 0.25) = 0.5, so the part is 400x200 at (0, 100). Both sizes must be
    // non-empty, which decode checks first.
    const double scale = std::max(double(target.width()) / size.width(), double(target.height()) / size.height());
    const int w = std::min(size.width(), int(std::lround(target.width() / scale)));
    const int h = std::min(size.height(), int(std::lround(target.height() / scale)));
    return QRect((size.width() - w) / 2, (size.height() - h) / 2, std::max(w, 1), std::max(h, 1));
}

QImage PreviewPictureDecoder::decode(const QByteArray& bytes, const QSize& target)
{
    if (bytes.isEmpty() || target.isEmpty())
        return {};
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    if (!isAcceptedFormat(reader.format()))
        return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    // Readers that can (JPEG) decode at the smaller size straight away.
    const double scale = double(target.width()) / fillRect(size, target).width();
    if (scale < 1.0 && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(QSize(std::max(1, int(std::ceil(size.width() * scale))),
                                   std::max(1, int(std::ceil(size.height() * scale)))));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // Crops by the size actually read, which may be the reduced one: 400x400 read as 200x200 is
    // cropped to 200x100 at (0, 50).
    return image.copy(fillRect(image.size(), target))
        .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace orvo::chat
