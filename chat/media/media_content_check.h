// Whether a received file is what its message says before it takes its final
// name: pictures and stickers are read by Qt's image readers by content (the
// picture size read first, an allocation limit in force, the whole picture
// decoded once), videos must hold a readable video stream; an empty file is
// refused for every kind but documents. Blocking: call off the UI thread.
#pragma once

#include <QString>

#include <optional>

namespace orvo::chat {

class MediaContentCheck {
public:
    // Pictures larger than this are refused before decoding.
    static constexpr qint64 kMaxPixels = 100'000'000;
    static constexpr int kMaxSide = 20000;
    static constexpr int kAllocationLimitMiB = 512;

    // None when the file at `path` may be kept as a `type` medium, else why not.
    [[nodiscard]] static std::optional<QString> problem(const QString& type, const QString& path);
    [[nodiscard]] static std::optional<QString> imageProblem(const QString& path, bool sticker);
};

}  // namespace orvo::chat
