/*
 * Screens a received file and answers with a reason to refuse it, or none when it may stay.
 * `problem` settles existence and emptiness first, then sends images and stickers to
 * `imageProblem` and videos to `VideoProbe`; voice, audio and other types need only be non-empty.
 * `imageProblem` goes from cheap to costly: format, size, full decode, and for a JPEG the end
 * marker.
 */
#include "chat/media/media_content_check.h"

#include "chat/media/video_probe.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace orvo::chat {

namespace {

// A JPEG cut short still decodes (the rest painted grey): its end marker tells.
bool jpegEnds(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 4) return false;
    // Only the last 64 bytes are read: a 1000-byte file from offset 936, a 10-byte one from 0.
    // Zero padding after the marker is tolerated within that window.
    file.seek(std::max<qint64>(0, file.size() - 64));
    QByteArray tail = file.readAll();
    while (!tail.isEmpty() && tail.back() == '\0') tail.chop(1);
    return tail.endsWith("\xFF\xD9");
}

}  // namespace

std::optional<QString> MediaContentCheck::problem(const QString& type, const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) return QStringLiteral("File missing: ") + path;
    // Documents leave before the emptiness test, so an empty one passes.
    if (type == QLatin1String("document")) return std::nullopt;
    if (info.size() == 0) return QStringLiteral("The received %1 is empty").arg(type);
    if (type == QLatin1String("image")) return imageProblem(path, false);
    if (type == QLatin1String("sticker")) return imageProblem(path, true);
    if (type == QLatin1String("video")) {
        QString error;
        if (!VideoProbe::dimensions(path, &error)) return QStringLiteral("Not a playable video: ") + error;
    }
    return std::nullopt;
}

std::optional<QString> MediaContentCheck::imageProblem(const QString& path, bool sticker)
{
    // The limit is global to the process and 0 means none, so it is only ever tightened: a lower
    // one set elsewhere stays.
    if (QImageReader::allocationLimit() == 0 || QImageReader::allocationLimit() > kAllocationLimitMiB)
        QImageReader::setAllocationLimit(kAllocationLimitMiB);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    static const QList<QByteArray> pictures = {"jpeg", "png", "gif", "webp", "bmp"};
    static const QList<QByteArray> stickers = {"webp", "png", "gif"};
    if (format.isEmpty() || !(sticker ? stickers : pictures).contains(format))
        return QStringLiteral("Not a picture: ") + (format.isEmpty() ? reader.errorString() : QString::fromLatin1(format));
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return QStringLiteral("Picture size unreadable: ") + reader.errorString();
    // Both bounds count: 20000 x 5000 is exactly 100,000,000 and passes, 20000 x 5001 does not.
    if (size.width() > kMaxSide || size.height() > kMaxSide || qint64(size.width()) * size.height() > kMaxPixels)
        return QStringLiteral("Picture too large: %1 x %2").arg(size.width()).arg(size.height());
    const QImage image = reader.read();
    if (image.isNull()) return QStringLiteral("Picture unreadable: ") + reader.errorString();
    if (format == "jpeg" && !jpegEnds(path)) return QStringLiteral("Picture unreadable: the JPEG data is cut short");
    return std::nullopt;
}

}  // namespace orvo::chat
