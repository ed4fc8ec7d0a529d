#include "app/widgets/language_change.h"

#include "app/widgets/accessible_names.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace orvo {

void announceLanguageChange()
{
    // A view may delete some of its children while it sets its texts again,
    // so each widget is checked to be alive before it is told.
    QList<QPointer<QWidget>> widgets;
    for (QWidget* widget : QApplication::allWidgets()) widgets.append(widget);
    QEvent change(QEvent::LanguageChange);
    for (const QPointer<QWidget>& widget : widgets)
        if (widget) QCoreApplication::sendEvent(widget, &change);
    // Names taken from tooltips and placeholders follow the texts just set.
    AccessibleNames::refreshAll();
}

}  // namespace orvo
