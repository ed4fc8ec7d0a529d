/*
 * Shows a page in a modal barrier or on a navigator's stack, and closes it again by finding out
 * which of the two holds it. The choice is made once, at opening, so pop() looks at the page's
 * actual holder and not at the current window width.
 */
#include "app/widgets/responsive_navigation.h"

#include "app/widgets/modal_barrier.h"
#include "app/widgets/navigator.h"
#include "app/widgets/responsive_helper.h"

#include <QWidget>

namespace orvo {

void ResponsiveNavigation::pushResponsive(QWidget* context, QWidget* page,
                                          std::function<void(const QVariant&)> onClosed)
{
    if (!page) return;
    if (context && ResponsiveHelper::shouldShowDesktopLayout(context)) {
        new ModalBarrier(context->window(), page, ResponsiveHelper::getDialogConstraints(context).maximum,
                         std::move(onClosed));
        return;
    }
    if (Navigator* navigator = Navigator::forOpening(context)) {
        navigator->push(page, std::move(onClosed));
        return;
    }
    // Neither holder took the page, so it is deleted here; onClosed is not called.
    delete page;
}

void ResponsiveNavigation::pop(QWidget* page, const QVariant& result)
{
    if (ModalBarrier* barrier = ModalBarrier::of(page)) {
        barrier->close(result);
        return;
    }
    // Off the stack that holds it: a split pane's, or the root one.
    for (QWidget* holder = page ? page->parentWidget() : nullptr; holder; holder = holder->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(holder)) {
            // The nearest navigator ends the search, and a page that is not its current one stays
            // put.
            if (navigator->currentPage() == page) navigator->pop(result);
            return;
        }
    }
}

}  // namespace orvo
