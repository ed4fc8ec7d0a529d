#include "app/startup/wheel_focus_filter.h"

#include <QAbstractScrollArea>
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
    // The scroll area holding the field scrolls instead; the field keeps its value.
    for (QWidget* w = static_cast<QWidget*>(watched)->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            QCoreApplication::sendEvent(area->viewport(), event);
            break;
        }
    return true;
}

}  // namespace orvo
