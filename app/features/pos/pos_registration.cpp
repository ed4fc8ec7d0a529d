#include "app/features/pos/pos_registration.h"

#include "app/data/app_database.h"
#include "app/features/pos/widgets/print_dialog_runner.h"
#include "app/features/pos/widgets/scheduled_orders_till.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"

#include <QPointer>

namespace orvo {

namespace {
QPointer<TillPage>& liveTill()
{
    static QPointer<TillPage> till;
    return till;
}
}  // namespace

TillPage* currentTill()
{
    return liveTill();
}

void registerPosPages()
{
    // Receipts, documents, labels and tickets reach the system print dialog through it.
    PrintDialogRunner::install();
    // Made when the page is first shown, after sign-in: the user's file is open.
    PageRegistry::registerLogicalPage(QStringLiteral("pos"), LogicalPage{[](HomeController& home) -> QWidget* {
        auto* till = new TillPage(AppDatabase::getInstance());
        liveTill() = till;
        // "Show in Calendar" after scheduling: the calendar page takes the highlight when it is made.
        QObject::connect(&till->scheduledOrders(), &ScheduledOrdersTill::calendarRequested, &home,
                         [&home] { home.navigate(QStringLiteral("calendar"), HomeController::Source::drawer); });
        return till;
    }});
}

}  // namespace orvo
