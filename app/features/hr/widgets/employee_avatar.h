// An employee's round avatar: the synced photo bytes decoded under an
// allocation limit and scaled down, or the initials on a pale violet circle
// when there is no photo or its bytes are not a readable image. `render` on
// the UI thread; `decode` and `renderImage` on any thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace orvo {

class EmployeeAvatar {
public:
    // Decoding refuses images that would need more memory than this (MB).
    static constexpr int allocationLimitMb = 32;

    // A `size` x `size` round picture.
    [[nodiscard]] static QPixmap render(const QByteArray& photo, const QString& initials, int size, qreal dpr = 1.0);
    // The same picture as an image, so a worker can make it.
    [[nodiscard]] static QImage renderImage(const QByteArray& photo, const QString& initials, int size,
                                            qreal dpr = 1.0);
    // The photo decoded to at most `size` pixels a side; null when unreadable.
    [[nodiscard]] static QImage decode(const QByteArray& photo, int size);
};

}  // namespace orvo
