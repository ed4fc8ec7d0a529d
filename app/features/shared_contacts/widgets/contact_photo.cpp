/*
 * Turns a picked file into JPEG bytes of one fixed width, or into a message for the user at the
 * first step that fails.
 */
#include "app/features/shared_contacts/widgets/contact_photo.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace orvo {

std::variant<QByteArray, QString> ContactPhoto::fromFile(const QString& path)
{
    const QString refused = QStringLiteral("The selected file is not an image that can be read");
    // This limit is static in Qt, so it stays in force for every later image reader in the
    // program.
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return refused;
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0) return refused;
    // A 4000 by 3000 picture becomes 300 by 225. A very wide one could round to height 0, hence
    // the minimum of 1 below.
    const int height = qRound(double(kWidth) * image.height() / image.width());
    image = image.scaled(kWidth, std::max(1, height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so the alpha channel is dropped first.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", kQuality)) return refused;
    return bytes;
}

}  // namespace orvo
