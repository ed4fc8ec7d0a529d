/*
 * Draws the send glyph, mirrors it for right-to-left widgets and keeps it current on a button or
 * label. Both `attach` overloads hand a setter to a `DirectionWatch`, which calls it once when
 * built and again on direction and theme events. The setter goes through `icon` or `pixmap`, which
 * read the widget's direction at that moment, so no direction is stored.
 */
#include "app/features/chat/widgets/send_arrow.h"

#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"
#include "app/widgets/theme_change.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QTransform>

#include <functional>

namespace orvo::send_arrow {

namespace {

// The glyph points right as drawn.
QPixmap drawn(bool rightToLeft, const QColor& color, int size, qreal ratio)
{
    QPixmap arrow = MaterialIcons::pixmap(chat_glyphs::send, color, size, ratio);
    if (rightToLeft) {
        arrow = arrow.transformed(QTransform().scale(-1, 1));
        // Set on the mirrored pixmap too, so that both directions are drawn at the same logical
        // size.
        arrow.setDevicePixelRatio(ratio);
    }
    return arrow;
}

// Redraws on its widget's direction changes, and on a theme applied while it
// shows, in the same role's colour of the new theme when the colour was one
// of the theme's. Lives as the widget's child.
class DirectionWatch : public QObject {
public:
    DirectionWatch(QWidget* widget, const QColor& color, std::function<void(const QColor&)> apply)
        : QObject(widget), color_(color), role_(TextLook::inkRoleOf(color, AppTheme::current())),
          apply_(std::move(apply))
    {
        widget->installEventFilter(this);
        apply_(color_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent()) return false;
        if (event->type() == QEvent::LayoutDirectionChange) {
            apply_(color_);
        } else if (event->type() == ThemeChange::eventType() && role_ >= 0) {
            // The new ink is kept, so a later direction change redraws in the current theme's
            // colour.
            color_ = TextLook::inkOf(role_, AppTheme::current());
            apply_(color_);
        }
        // The event is only observed: true here would keep it from the widget itself.
        return false;
    }

private:
    QColor color_;
    // Negative for a colour that is not the theme's; such a colour stays as given through theme
    // changes.
    int role_;
    std::function<void(const QColor&)> apply_;
};

}  // namespace

QPixmap pixmap(const QWidget* widget, const QColor& color, int size)
{
    return drawn(widget->isRightToLeft(), color, size, widget->devicePixelRatioF());
}

QIcon icon(const QWidget* widget, const QColor& color, int size)
{
    QIcon arrows;
    // One pixmap for each ratio, so the icon has a sharp one on normal and on double-density
    // screens.
    for (const qreal ratio : {1.0, 2.0}) arrows.addPixmap(drawn(widget->isRightToLeft(), color, size, ratio));
    return arrows;
}

void attach(QAbstractButton* button, const QColor& color, int size)
{
    button->setProperty("glyph", int(chat_glyphs::send));
    // The watch is the button's child and goes with it, so the captured pointer does not outlive
    // the button.
    new DirectionWatch(button, color, [button, size](const QColor& ink) { button->setIcon(icon(button, ink, size)); });
}

void attach(QLabel* label, const QColor& color, int size)
{
    label->setProperty("glyph", int(chat_glyphs::send));
    new DirectionWatch(label, color, [label, size](const QColor& ink) { label->setPixmap(pixmap(label, ink, size)); });
}

}  // namespace orvo::send_arrow
