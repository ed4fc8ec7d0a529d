/*
 * Climbs from the widget through its parents; a null start yields null at once.
 */
#include "app/features/nursery/widgets/nearest_navigator.h"

#include "app/widgets/navigator.h"

namespace orvo {

Navigator* nearestNavigator(QWidget* from)
{
    for (QWidget* w = from; w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
    return nullptr;
}

}  // namespace orvo
