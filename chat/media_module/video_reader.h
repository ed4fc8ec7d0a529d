// Inside the media module: a local video read with libavformat and libavcodec
// (the libraries libmpv plays with), its picture size and a JPEG still of its
// first frame. A received file is hostile, so only the usual video containers
// are opened, only as local files (no playlist reaches another file or the
// network), and every step gives up at a deadline. Blocking.
#pragma once

#include <QString>

namespace orvo::media {

[[nodiscard]] bool readVideoSize(const QString& path, int maxSide, qint64 timeoutMs, int* width, int* height,
                                 QString* error);
[[nodiscard]] bool writeVideoThumbnail(const QString& path, const QString& output, int size, int quality, int maxSide,
                                       qint64 timeoutMs, QString* error);

}  // namespace orvo::media
