/*
 * Builds a stack page around one centred spinner and hands the spinner back for control, not for
 * deletion; its colour is read from the theme once, at the call.
 */
#include "app/features/nursery/pages/spinner_page.h"

#include "app/pages/busy_spinner.h"
#include "app/theme/app_theme.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvo {

BusySpinner* addSpinnerPage(QStackedWidget* stack, int size)
{
    auto* page = new QWidget(stack);
    auto* column = new QVBoxLayout(page);
    auto* spinner = new BusySpinner(size, page);
    spinner->setColor(AppTheme::current().scheme.primary);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    stack->addWidget(page);
    return spinner;
}

}  // namespace orvo
