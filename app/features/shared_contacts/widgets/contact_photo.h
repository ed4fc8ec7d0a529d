// A contact's photo from a picked file. The file is outside input: it is
// decoded under an allocation limit, turned by its EXIF orientation and kept
// scaled like group pictures (300 pixels wide, JPEG), since photos travel
// inside drafts and tasks. A file that is not an image is refused. UI thread
// or any thread (no widgets).
#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace orvo {

class ContactPhoto {
public:
    static constexpr int kWidth = 300;
    static constexpr int kQuality = 70;
    // Decoding stops above this many megabytes of pixels.
    static constexpr int kAllocationLimitMb = 256;

    // The bytes to store, or the message to show.
    [[nodiscard]] static std::variant<QByteArray, QString> fromFile(const QString& path);
};

}  // namespace orvo
