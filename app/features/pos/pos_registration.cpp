#include "app/features/pos/pos_registration.h"

#include "app/data/app_database.h"
#include "app/features/pos/widgets/print_dialog_runner.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerPosPages()
{
    // Receipts, documents, labels and tickets reach the system print dialog through it.
    PrintDialogRunner::install();
    // Made when the page is first shown, after sign-in: the user's file is open.
    PageRegistry::registerLogicalPage(QStringLiteral("pos"), LogicalPage{[](HomeController&) -> QWidget* {
        return new TillPage(AppDatabase::getInstance());
    }});
}

}  // namespace orvo
