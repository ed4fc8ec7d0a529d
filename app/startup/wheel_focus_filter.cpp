#include "app/startup/wheel_focus_filter.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QSlider>
#include <QWheelEvent>

namespace orvo {

namespace {

bool isValueField(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QSlider*>(widget);
}

// Qt gives a field whose policy includes WheelFocus the focus before the
// wheel reaches any filter, so the field would always "have" it: such fields
// take the focus by click and Tab only.
void dropWheelFocus(QWidget* widget)
{
    if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace

void WheelFocusFilter::install(QApplication& app)
{
    static QPointer<WheelFocusFilter> installed;
    if (installed) return;
    installed = new WheelFocusFilter(&app);
    app.installEventFilter(installed);
    for (QWidget* widget : QApplication::allWidgets())
        if (isValueField(widget)) dropWheelFocus(widget);
}

bool WheelFocusFilter::takesWheel(const QObject* watched)
{
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!widget || !isValueField(widget)) return true;
    return widget->hasFocus();
}

bool WheelFocusFilter::continuesScrollElsewhere(const QObject* field, unsigned long at) const
{
    if (!seen_ || at < lastAt_ || at - lastAt_ >= kGestureMs) return false;
    // The field itself, or a part of it (an editable box's line), had the wheel before.
    for (const QObject* o = lastOver_.data(); o; o = o->parent())
        if (o == field) return false;
    return true;
}

bool WheelFocusFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && isValueField(widget)) dropWheelFocus(widget);
        return false;
    }
    if (event->type() != QEvent::Wheel) return false;
    const unsigned long at = static_cast<QWheelEvent*>(event)->timestamp();
    const bool refused = !takesWheel(watched) || (isValueField(qobject_cast<QWidget*>(watched)) &&
                                                  continuesScrollElsewhere(watched, at));
    lastOver_ = watched;
    lastAt_ = at;
    seen_ = true;
    if (!refused) return false;
    // The scroll area holding the field scrolls instead; the field keeps its value.
    for (QWidget* w = static_cast<QWidget*>(watched)->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            QCoreApplication::sendEvent(area->viewport(), event);
            break;
        }
    return true;
}

}  // namespace orvo
