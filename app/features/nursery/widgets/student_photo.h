#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvo {

// A picked photo made ready to store: turned upright, 400 px wide and JPEG
// quality 60. Bytes that are no image are refused, never stored.
class StudentPhoto {
public:
    static constexpr int kWidth = 400;
    static constexpr int kQuality = 60;
    // Decoding stops above this many megabytes of pixels.
    static constexpr int kAllocationLimitMb = 256;

    [[nodiscard]] static std::optional<QByteArray> prepare(const QByteArray& bytes);
    [[nodiscard]] static QString notAnImageMessage(bool english);
};

} // namespace orvo
