#include "app/features/chat/widgets/send_arrow.h"

#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/widgets/material_icons.h"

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
        arrow.setDevicePixelRatio(ratio);
    }
    return arrow;
}

// Redraws on its widget's direction changes; lives as the widget's child.
class DirectionWatch : public QObject {
public:
    DirectionWatch(QWidget* widget, std::function<void()> apply) : QObject(widget), apply_(std::move(apply))
    {
        widget->installEventFilter(this);
        apply_();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::LayoutDirectionChange) apply_();
        return false;
    }

private:
    std::function<void()> apply_;
};

}  // namespace

QPixmap pixmap(const QWidget* widget, const QColor& color, int size)
{
    return drawn(widget->isRightToLeft(), color, size, widget->devicePixelRatioF());
}

QIcon icon(const QWidget* widget, const QColor& color, int size)
{
    QIcon arrows;
    for (const qreal ratio : {1.0, 2.0}) arrows.addPixmap(drawn(widget->isRightToLeft(), color, size, ratio));
    return arrows;
}

void attach(QAbstractButton* button, const QColor& color, int size)
{
    button->setProperty("glyph", int(chat_glyphs::send));
    new DirectionWatch(button, [button, color, size] { button->setIcon(icon(button, color, size)); });
}

void attach(QLabel* label, const QColor& color, int size)
{
    label->setProperty("glyph", int(chat_glyphs::send));
    new DirectionWatch(label, [label, color, size] { label->setPixmap(pixmap(label, color, size)); });
}

}  // namespace orvo::send_arrow
