// The small round pictures of assignees: a stored image cut to a circle, or
// the name's first letter in bold on a tinted disc. UI thread.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPixmap>
#include <QString>

#include <optional>

namespace orvo {

class TaskAssigneeAvatar {
public:
    // A null pixmap when there is no image or it does not decode.
    [[nodiscard]] static QPixmap picture(const std::optional<QByteArray>& image, int size);
    // `letter` on a disc of `colour` at low opacity, the letter in `colour`.
    [[nodiscard]] static QPixmap letter(const QString& letter, const QColor& colour, int size);
    // The picture when there is one, else the letter.
    [[nodiscard]] static QPixmap of(const std::optional<QByteArray>& image, const QString& letter, const QColor& colour,
                                    int size);
};

}  // namespace orvo
