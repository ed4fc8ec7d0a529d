/*
 * Paints the whole switch from the checkbox's state and the current theme, read afresh at each
 * paint, so a repaint is enough to take new colours.
 */
#include "app/widgets/toggle_switch.h"

#include "app/theme/app_theme.h"

#include <QPainter>

namespace orvo {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const ThemeData& theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    QColor trackColor = isChecked() ? theme.scheme.primary : theme.colors.border;
    if (!isEnabled()) trackColor.setAlphaF(0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 44 by 26 the track is 42 by 20 and the thumb 16 across, 2 inside the track: left to
    // right, its x is 3 when off and 25 when on.
    const qreal d = track.height() - 4;
    // The thumb sits at the trailing end when on, whichever way the text runs.
    const bool atRight = isChecked() != (layoutDirection() == Qt::RightToLeft);
    const qreal x = atRight ? track.right() - d - 2 : track.left() + 2;
    painter.setBrush(isChecked() ? theme.scheme.onPrimary : theme.scheme.surface);
    painter.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

}  // namespace orvo

#include "moc_toggle_switch.cpp"
