#include "app/features/hr/hr_registration.h"

#include "app/features/hr/pages/employee_screens.h"
#include "app/features/hr/pages/hr_main_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerHrPages()
{
    // Made when the page is first shown, after sign-in; it holds no people
    // data of its own beyond its pages, which go with it.
    PageRegistry::registerLogicalPage(pageKeys::hr, LogicalPage{[](HomeController&) -> QWidget* {
        auto* page = new HrMainPage;
        page->setAddDialog(QStringLiteral("add_employee"), [](QWidget* parent) {
            return EmployeeScreens::runAddEmployeeWizard(parent).has_value();
        });
        return page;
    }});
}

}  // namespace orvo
