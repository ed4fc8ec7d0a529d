/*
 * Paints the avatar and name directly and picks one of three forms: the header look, or for the
 * sidebar look a wide or a narrow one by the current width. The width is read at each paint and
 * hover, so the form follows the sidebar as it is resized. In the narrow form, entering starts a
 * timer whose timeout shows the name bubble; leaving, hiding or clicking stops the timer and
 * removes the bubble together, so a pending one cannot appear afterwards.
 */
#include "app/pages/home_profile_button.h"

#include "app/pages/nav_hover_bubble.h"
#include "app/theme/app_theme.h"
#include "app/theme/app_fonts.h"
#include "app/widgets/plain_tool_tip.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace orvo {

HomeProfileButton::HomeProfileButton(const QString& username, Look look, QWidget* parent)
    : QWidget(parent), username_(username), look_(look)
{
    setObjectName(look == Look::header ? QStringLiteral("headerProfileAvatar") : QStringLiteral("sidebarProfile"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(username_));
    // Only the header look has a fixed size; the sidebar look must stay resizable, as its width
    // selects its form.
    if (look == Look::header) setFixedSize(32, 32);
    hoverTimer_ = new QTimer(this);
    hoverTimer_->setSingleShot(true);
    hoverTimer_->setInterval(500);
    connect(hoverTimer_, &QTimer::timeout, this, &HomeProfileButton::showNameBubble);
}

// The bubble is made for the window, not for this button, so it is taken down explicitly.
HomeProfileButton::~HomeProfileButton() { NavHoverBubble::remove(bubble_); }

// A width of 100 is narrow and 101 is wide. paintEvent() tests the same limit as `width() > 100`;
// the two must change together, or the bubble would appear beside a name already written out.
bool HomeProfileButton::narrowSidebar() const { return look_ == Look::sidebar && width() <= 100; }

void HomeProfileButton::showNameBubble()
{
    NavHoverBubble::remove(bubble_);
    QWidget* window = this->window();
    // Checked again because 500 ms have passed since the pointer came in: the sidebar may have
    // been widened or hidden meanwhile.
    if (!hovered_ || !narrowSidebar() || !isVisible() || width() <= 0 || !window) return;
    bubble_ = NavHoverBubble::make(window, username_, QStringLiteral("profileNameBubble"));
    // 57 px past the view's start edge, centred on its height (mirrored right to left).
    const QPoint at = mapTo(window, QPoint(0, 0));
    // Right to left, the bubble's own width is subtracted so that its right edge keeps the
    // distance. A button 56 wide at x = 944 with a bubble 120 wide gives 944 + 56 - 57 - 120 =
    // 823, so the bubble ends at 943, 57 short of the button's right edge at 1000.
    const int x = isRightToLeft() ? at.x() + width() - 57 - bubble_->width() : at.x() + 57;
    bubble_->move(x, at.y() + height() / 2 - NavHoverBubble::kHeight / 2);
    bubble_->show();
    bubble_->raise();
}

void HomeProfileButton::hideNameBubble()
{
    hoverTimer_->stop();
    NavHoverBubble::remove(bubble_);
}

bool HomeProfileButton::event(QEvent* event)
{
    // The narrow form's bubble stands in for the system tooltip.
    if (event->type() == QEvent::ToolTip && narrowSidebar()) return true;
    return QWidget::event(event);
}

void HomeProfileButton::hideEvent(QHideEvent* event)
{
    // The bubble is not part of this widget and would otherwise stay on screen after it.
    hideNameBubble();
    QWidget::hideEvent(event);
}

QString HomeProfileButton::initialOf(const QString& username)
{
    return username.isEmpty() ? QStringLiteral("U") : username.left(1).toUpper();
}

QSize HomeProfileButton::sizeHint() const
{
    // The sidebar size fits the narrow form: 2 above the circle, 36 for it, 2 of gap and 20 left
    // for the name.
    return look_ == Look::header ? QSize(32, 32) : QSize(56, 60);
}

void HomeProfileButton::paintEvent(QPaintEvent*)
{
    const ThemeData& theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int diameter = look_ == Look::header ? 32 : 36;
    const bool wide = look_ == Look::sidebar && width() > 100;
    QRectF circle;
    if (look_ == Look::header)
        circle = QRectF(0, 0, diameter, diameter);
    else if (wide)
        circle = QRectF(12, (height() - diameter) / 2.0, diameter, diameter);
    else
        circle = QRectF((width() - diameter) / 2.0, 2, diameter, diameter);
    QColor fill = theme.scheme.primary;
    fill.setAlphaF(hovered_ ? 0.25 : 0.12);
    QColor border = theme.scheme.primary;
    border.setAlphaF(hovered_ ? 0.6 : 0.3);
    painter.setPen(QPen(border, hovered_ ? 2 : 1));
    painter.setBrush(fill);
    // Inset by one pixel so that the border, 2 wide while hovered, stays within the circle's box
    // and is not cut off at the widget's edge.
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    QFont font = AppFonts::uiFont();
    font.setPixelSize(look_ == Look::header ? 14 : 16);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(theme.scheme.primary);
    painter.drawText(circle, Qt::AlignCenter, initialOf(username_));
    if (look_ == Look::header) return;

    font.setPixelSize(wide ? 14 : 10);
    font.setWeight(wide ? QFont::Medium : QFont::Normal);
    painter.setFont(font);
    painter.setPen(theme.scheme.onSurface);
    if (wide) {
        // At a width of 200 the circle ends at 48, the name runs from 58 to 176 and the arrow's
        // box from 178 to 194, so a long name is elided before it reaches the arrow.
        const QRectF text(circle.right() + 10, 0, width() - circle.right() - 34, height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(username_, Qt::ElideRight, int(text.width())));
        painter.drawText(QRectF(width() - 22, 0, 16, height()), Qt::AlignCenter, QStringLiteral("▾"));
        return;
    }
    // Narrow: the name under the avatar, shortened with an ellipsis where it
    // does not fit (a fade cut the end of it off, the start in Arabic); the
    // name bubble holds the whole name.
    const QRectF text(2, circle.bottom() + 2, width() - 4, height() - circle.bottom() - 2);
    // The middle is left out, so both the start and the end of a long name stay readable.
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(username_, Qt::ElideMiddle, int(text.width())));
}

void HomeProfileButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the button and released outside it does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        hideNameBubble();  // the menu opens over where it stood
        emit clicked();
    }
}

void HomeProfileButton::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    // The fill, the border colour and the border width depend on hovered_, so each change needs a
    // repaint.
    update();
    if (narrowSidebar()) hoverTimer_->start();
}

void HomeProfileButton::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
    hideNameBubble();
}

}  // namespace orvo

#include "moc_home_profile_button.cpp"
