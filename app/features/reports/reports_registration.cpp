#include "app/features/reports/reports_registration.h"

#include "app/features/reports/widgets/sales_report_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerReportPages()
{
    // Made after sign-in: the kept report is the signed-in user's.
    PageRegistry::registerLogicalPage(pageKeys::reports, LogicalPage{[](HomeController&) -> QWidget* {
        return new SalesReportPage();
    }});
}

}  // namespace orvo
