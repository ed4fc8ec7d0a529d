#include "app/startup/wheel_focus_filter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>

namespace orvo {

void WheelFocusFilter::install(QApplication& app)
{
    static QPointer<WheelFocusFilter> installed;
    if (installed) return;
    installed = new WheelFocusFilter(&app);
    app.installEventFilter(installed);
}

bool WheelFocusFilter::takesWheel(const QObject* watched)
{
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!widget) return true;
    if (!qobject_cast<const QComboBox*>(widget) && !qobject_cast<const QAbstractSpinBox*>(widget)) return true;
    return widget->hasFocus();
}

bool WheelFocusFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || takesWheel(watched)) return false;
    // Handed to what holds the field (a scroll area scrolls); the field keeps its value.
    auto* parent = static_cast<QWidget*>(watched)->parentWidget();
    if (parent) QCoreApplication::sendEvent(parent, event);
    return true;
}

}  // namespace orvo
