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

// The JPEG reader scales by a whole step (1/2, 1/4, 1/8) as it decodes, then
// smooth-scales the rest, which Qt splits across its shared threads and waits
// for; a UI paint waits on those same threads. Asked for the step's own size
// it does only the first part. Halved here after that, the last scale is
// small enough for Qt to keep on this thread.
QSize jpegStepSize(const QSize& stored, const QSize& wanted)
{
    const int ratio = std::min(stored.width() / wanted.width(), stored.height() / wanted.height());
    const int step = ratio >= 8 ? 8 : ratio >= 4 ? 4 : ratio >= 2 ? 2 : 1;
    return {(stored.width() + step - 1) / step, (stored.height() + step - 1) / step};
}

// Each pixel the mean of a 2 × 2 block (opaque or premultiplied pixels only).
QImage halved(const QImage& image)
{
    QImage out(image.width() / 2, image.height() / 2, image.format());
    const auto mean = [](QRgb a, QRgb b, QRgb c, QRgb d, int (*channel)(QRgb)) {
        return (channel(a) + channel(b) + channel(c) + channel(d) + 2) / 4;
    };
    for (int y = 0; y < out.height(); ++y) {
        const auto* top = reinterpret_cast<const QRgb*>(image.constScanLine(2 * y));
        const auto* bottom = reinterpret_cast<const QRgb*>(image.constScanLine(2 * y + 1));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
            line[x] = qRgba(mean(a, b, c, d, qRed), mean(a, b, c, d, qGreen), mean(a, b, c, d, qBlue),
                            mean(a, b, c, d, qAlpha));
        }
    }
    return out;
}

QImage scaledTo(QImage image, const QSize& target)
{
    const bool averageable =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    // Qt keeps a smooth scale on the calling thread below 2 × 65536 source pixels.
    while (averageable && qint64(image.width()) * image.height() >= 2 * 65536 && image.width() / 2 >= target.width() &&
           image.height() / 2 >= target.height())
        image = halved(image);
    if (image.size() != target) image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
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
        reader.setScaledSize(reader.format() == "jpeg" ? jpegStepSize(reader.size(), raw) : raw);
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    image = scaledTo(std::move(image), target);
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
