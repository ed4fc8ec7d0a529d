#include "app/features/pos/pos_registration.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/pos/widgets/scheduled_orders_till.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"

#include <QPointer>

#include <optional>

namespace orvo {

namespace {
QPointer<TillPage>& liveTill()
{
    static QPointer<TillPage> till;
    return till;
}

std::optional<PosPagePorts>& registeredPorts()
{
    static std::optional<PosPagePorts> ports;
    return ports;
}
}  // namespace

TillPage* currentTill()
{
    return liveTill();
}

void registerPosPages(PosPagePorts ports)
{
    registeredPorts().emplace(std::move(ports));
    // Made when the page is first shown, after sign-in: the user's file is open.
    PageRegistry::registerLogicalPage(pageKeys::pos, LogicalPage{[](HomeController& home) -> QWidget* {
        const PosPagePorts& ports = *registeredPorts();
        auto* till = new TillPage(ports.database(), ports.till);
        liveTill() = till;
        // The drafts are written while the user's file is still open when the
        // window closes or the user signs out.
        QObject::connect(&home, &HomeController::closing, till, &TillPage::saveDrafts);
        // "Show in Calendar" after scheduling: the calendar page takes the highlight when it is made.
        QObject::connect(&till->scheduledOrders(), &ScheduledOrdersTill::calendarRequested, &home,
                         [&home, highlight = ports.highlightInCalendar](const QString& orderId, const QDateTime& date) {
                             highlight(orderId, date);
                             home.navigate(QStringLiteral("calendar"), HomeController::Source::drawer);
                         });
        // A completed edit shows the documents again; the list follows the
        // file's document tables, so it already holds the rewritten one.
        QObject::connect(till, &TillPage::editCompleted, &home, [&home](qint64 invoiceId) {
            AppLogger::i(QStringLiteral("Edited document %1 completed: showing Sales").arg(invoiceId));
            home.navigate(QStringLiteral("sales"), HomeController::Source::drawer);
        });
        return till;
    }});
}

}  // namespace orvo
