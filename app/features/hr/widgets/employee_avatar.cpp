/*
 * Paints the round picture in device pixels on a transparent square: the decoded photo clipped to
 * a circle, or the initials when decoding gives a null image. The painting is done on a QImage,
 * and only the pixmap variant converts the result at the end.
 */
#include "app/features/hr/widgets/employee_avatar.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace orvo {

QImage EmployeeAvatar::decode(const QByteArray& photo, int size)
{
    if (photo.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(photo);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMb);
    const QSize full = reader.size();
    // The shorter side comes down to `size` and the longer may stay above it: 4000x3000 at 96 is
    // read as 128x96. A format that cannot tell its size beforehand is read unscaled.
    if (full.isValid() && (full.width() > size || full.height() > size))
        reader.setScaledSize(full.scaled(size, size, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

QPixmap EmployeeAvatar::render(const QByteArray& photo, const QString& initials, int size, qreal dpr)
{
    return QPixmap::fromImage(renderImage(photo, initials, size, dpr));
}

QImage EmployeeAvatar::renderImage(const QByteArray& photo, const QString& initials, int size, qreal dpr)
{
    const int device = qRound(size * dpr);
    QImage out(device, device, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, device, device));
    const QImage image = decode(photo, device);
    if (!image.isNull()) {
        p.setClipPath(circle);
        // Centred, the overhang falls outside the circle: 128x96 on 96 is drawn from x = -16.
        const QImage square = image.scaled(device, device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPoint((device - square.width()) / 2, (device - square.height()) / 2), square);
    } else {
        p.fillPath(circle, QColor(0xEDE9FE));
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(qMax(8, device * 2 / 5));
        p.setFont(font);
        p.setPen(QColor(0x6D3FD9));  // the violet darkened to read on its pale circle (4.5:1)
        p.drawText(QRectF(0, 0, device, device), Qt::AlignCenter, initials);
    }
    p.end();
    // Set after painting, since a ratio set earlier would scale the painter's coordinates, which
    // are already device pixels.
    out.setDevicePixelRatio(dpr);
    return out;
}

}  // namespace orvo
