/*
 * Answers size and thumbnail requests by passing them to the media module's `api`, with the side
 * limit and the timeout in milliseconds. Without the module, both calls fail with its load error.
 */
#include "chat/media/video_probe.h"

#include "chat/media_module/media_module.h"

namespace orvo::chat {

VideoDimensions VideoDimensions::of(int width, int height)
{
    // A height of zero or less gives a ratio of 0.0 instead of a division by zero; 1920 x 1080
    // gives 1.777…, printed as 1.78.
    return {width, height, height > 0 ? double(width) / double(height) : 0.0};
}

QString VideoDimensions::toString() const
{
    return QStringLiteral("VideoDimensions(%1x%2, ratio: %3)").arg(width).arg(height).arg(aspectRatio, 0, 'f', 2);
}

QJsonObject VideoDimensions::toJson() const
{
    return {{QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
}

std::optional<VideoDimensions> VideoProbe::dimensions(const QString& path, QString* error,
                                                      std::chrono::milliseconds timeout)
{
    const media::LoadedMediaModule& module = media::mediaModule();
    // `error` is written through unchecked, so callers must pass a real string. The comma sets it
    // before the empty result is returned.
    if (!module.api) return *error = QStringLiteral("Videos cannot be read: ") + module.error, std::nullopt;
    int width = 0;
    int height = 0;
    if (!module.api->videoSize(path, kMaxSide, timeout.count(), &width, &height, error)) return std::nullopt;
    return VideoDimensions::of(width, height);
}

bool VideoProbe::thumbnail(const QString& path, const QString& output, int size, int quality, QString* error,
                           std::chrono::milliseconds timeout)
{
    const media::LoadedMediaModule& module = media::mediaModule();
    if (!module.api) return *error = QStringLiteral("Videos cannot be read: ") + module.error, false;
    return module.api->videoThumbnail(path, output, size, quality, kMaxSide, timeout.count(), error);
}

}  // namespace orvo::chat
