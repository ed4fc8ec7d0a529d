#include "app/features/chat/models/media_preview_decoder.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// The reader's size as shown: a quarter turn swaps the sides.
QSize orientedSize(const QImageReader& reader)
{
    QSize size = reader.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    return size;
}

void limitReader(QImageReader& reader, qint64 limit)
{
    reader.setAutoTransform(true);
    reader.setAllocationLimit(int(std::max<qint64>(1, limit / (1024 * 1024))));
}

}  // namespace

QSize MediaPreviewDecoder::storedSize(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return orientedSize(reader);
}

bool MediaPreviewDecoder::withinLimit(const QSize& stored, qint64 limit)
{
    return stored.isValid() && !stored.isEmpty() && qint64(stored.width()) * stored.height() * 4 <= limit;
}

QImage MediaPreviewDecoder::decode(const QString& path, const QSize& box, Fit fit, qint64 limit)
{
    if (box.isEmpty()) return {};
    QImageReader reader(path);
    limitReader(reader, limit);
    const QSize stored = orientedSize(reader);
    if (!withinLimit(stored, limit)) return {};
    const double sx = double(box.width()) / stored.width();
    const double sy = double(box.height()) / stored.height();
    const double scale = std::min(1.0, fit == Fit::contain ? std::min(sx, sy) : std::max(sx, sy));
    QSize target(std::max(1, int(std::lround(stored.width() * scale))),
                 std::max(1, int(std::lround(stored.height() * scale))));
    if (scale < 1 && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // The reader scales before it turns the picture.
        QSize raw = target;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) raw.transpose();
        reader.setScaledSize(raw);
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.size() != target) image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (fit == Fit::cover) {
        const QSize cut = box.boundedTo(image.size());
        image = image.copy((image.width() - cut.width()) / 2, (image.height() - cut.height()) / 2, cut.width(),
                           cut.height());
    }
    return image;
}

QImage MediaPreviewDecoder::decodeFull(const QString& path, qint64 limit)
{
    QImageReader reader(path);
    limitReader(reader, limit);
    if (!withinLimit(orientedSize(reader), limit)) return {};
    return reader.read();
}

}  // namespace orvo
