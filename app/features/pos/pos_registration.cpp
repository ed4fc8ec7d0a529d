#include "app/features/pos/pos_registration.h"

#include "app/data/app_database.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerPosPages()
{
    // Made when the page is first shown, after sign-in: the user's file is open.
    PageRegistry::registerLogicalPage(QStringLiteral("pos"), LogicalPage{[](HomeController&) -> QWidget* {
        return new TillPage(AppDatabase::getInstance());
    }});
}

}  // namespace orvo
