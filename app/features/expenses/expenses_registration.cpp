#include "app/features/expenses/expenses_registration.h"

#include "app/features/expenses/pages/expenses_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerExpensesPages()
{
    // Made when the page is first shown, after sign-in; it loads its lists itself.
    PageRegistry::registerLogicalPage(QStringLiteral("expenses"), LogicalPage{[](HomeController&) -> QWidget* {
        return new ExpensesPage;
    }});
}

}  // namespace orvo
