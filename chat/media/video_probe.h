// Reads a local video with libavformat and libavcodec (the libraries libmpv
// plays with, in the media module): its picture size, and a JPEG still of its first frame. A
// received file is hostile, so only the usual video containers are opened,
// only as local files (no playlist reaches another file or the network), and
// every step gives up at a deadline. Blocking: call off the UI thread.
#pragma once

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

namespace orvo::chat {

struct VideoDimensions {
    int width = 0;
    int height = 0;
    double aspectRatio = 0.0;

    [[nodiscard]] static VideoDimensions of(int width, int height);
    // 1920 × 1080: what a video gets when its size cannot be read.
    [[nodiscard]] static VideoDimensions fallback() { return of(1920, 1080); }
    [[nodiscard]] QString toString() const;
    [[nodiscard]] QJsonObject toJson() const;
    // Width and height only: the ratio follows from them.
    friend bool operator==(const VideoDimensions& a, const VideoDimensions& b)
    {
        return a.width == b.width && a.height == b.height;
    }
};

class VideoProbe {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{8000};
    // Frames past this are refused before any is decoded.
    static constexpr int kMaxSide = 16384;

    // The first video stream's size; none (with `error`) when there is none.
    [[nodiscard]] static std::optional<VideoDimensions> dimensions(const QString& path, QString* error,
                                                                   std::chrono::milliseconds timeout = kDefaultTimeout);
    // Writes the first decodable frame, fitted into size × size, as a JPEG at
    // `quality` to `output` (through a temporary name); false with `error`.
    [[nodiscard]] static bool thumbnail(const QString& path, const QString& output, int size, int quality,
                                        QString* error, std::chrono::milliseconds timeout = kDefaultTimeout);
};

}  // namespace orvo::chat
