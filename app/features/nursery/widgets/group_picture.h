// A class picture made ready to store: turned upright by its EXIF tag,
// exactly 300 px wide (height in proportion, nearest-neighbour), JPEG
// quality 70, decoded under an allocation limit. Bytes that are no image
// are refused, never stored. Pure; any thread.
#pragma once

#include <QByteArray>

#include <optional>

namespace orvo {

class GroupPicture {
public:
    static constexpr int kWidth = 300;
    static constexpr int kQuality = 70;
    static constexpr int kAllocationLimitMb = 256;

    [[nodiscard]] static std::optional<QByteArray> prepare(const QByteArray& bytes);
};

}  // namespace orvo
