/*
 * Draws square pixmaps with a transparent ground and a round picture inside. `of` tries the stored
 * image first and falls back to the letter disc when the result is null, so its callers need not
 * check the image themselves.
 */
#include "app/features/calendar/widgets/task_assignee_avatar.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace orvo {

QPixmap TaskAssigneeAvatar::picture(const std::optional<QByteArray>& image, int size)
{
    if (!image || image->isEmpty()) return {};
    QImage source;
    if (!source.loadFromData(*image)) return {};
    const QImage scaled =
        source.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap round(size, size);
    round.fill(Qt::transparent);
    QPainter p(&round);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, size, size);
    p.setClipPath(circle);
    // Centres the overhang left by the expanding scale: a 200 by 100 image at size 40 becomes 80
    // by 40 and is drawn from x = -20.
    p.drawImage(QPoint((size - scaled.width()) / 2, (size - scaled.height()) / 2), scaled);
    return round;
}

QPixmap TaskAssigneeAvatar::letter(const QString& letter, const QColor& colour, int size)
{
    QPixmap disc(size, size);
    disc.fill(Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour;
    fill.setAlpha(50);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(0, 0, size, size);
    QFont font = p.font();
    font.setBold(true);
    // Half the disc, but at least 8 pixels: size 28 gives 14, size 12 gives 8.
    font.setPixelSize(qMax(8, size / 2));
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
    return disc;
}

QPixmap TaskAssigneeAvatar::of(const std::optional<QByteArray>& image, const QString& letter, const QColor& colour,
                               int size)
{
    const QPixmap pic = picture(image, size);
    // Qualified because the parameter `letter` hides the method here.
    return pic.isNull() ? TaskAssigneeAvatar::letter(letter, colour, size) : pic;
}

}  // namespace orvo
