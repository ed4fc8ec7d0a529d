#include "app/features/restaurant/tables_registration.h"

#include "app/data/app_database.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/features/restaurant/pages/tables_management_page.h"
#include "app/features/restaurant/pages/till_tables_link.h"
#include "app/models/invoice.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"

#include <QPointer>
#include <QTimer>

namespace orvo {

namespace {

// The till the main window made last; gone with it.
QPointer<TillPage>& liveTill()
{
    static QPointer<TillPage> till;
    return till;
}

// The till is registered before this module: its factory is wrapped so each
// till made gets its "Manage" link to the tables page.
void linkTill()
{
    const auto pos = PageRegistry::logicalPage(QStringLiteral("pos"));
    if (!pos || !pos->factory) return;
    LogicalPage linked = *pos;
    linked.factory = [make = pos->factory](HomeController& home) -> QWidget* {
        QWidget* page = make(home);
        if (auto* till = qobject_cast<TillPage*>(page)) {
            liveTill() = till;
            QPointer<HomeController> controller(&home);
            TillTablesLink::attach(*till, [controller] {
                if (controller) controller->navigate(QStringLiteral("tables"), HomeController::Source::drawer);
            });
        }
        return page;
    };
    PageRegistry::registerLogicalPage(pageKeys::pos, linked, PageRegistry::Registration::replaces);
}

void openInTill(const QPointer<HomeController>& controller, const QString& tableId, const Invoice& invoice)
{
    if (!controller) return;
    controller->navigate(QStringLiteral("pos"), HomeController::Source::drawer);
    if (liveTill()) return TillTablesLink::openOrder(*liveTill(), tableId, invoice);
    // The pane may make the till a turn later (after a question on unsaved changes).
    QTimer::singleShot(0, controller, [tableId, invoice] {
        if (liveTill()) TillTablesLink::openOrder(*liveTill(), tableId, invoice);
    });
}

}  // namespace

void registerTablesPages(const TablesPorts& ports)
{
    linkTill();
    const auto database = ports.database;
    const RestaurantTableSettingsService* settings = &ports.tableSettings;
    PageRegistry::registerLogicalPage(pageKeys::tables, LogicalPage{[database, settings](HomeController& home) -> QWidget* {
        QPointer<HomeController> controller(&home);
        return new TablesManagementPage(
            database(), *settings,
            // Outside the split view the till is gone while this page shows: its stored tabs count.
            [database] {
                return liveTill() ? TillTablesLink::openTabCounts(liveTill()->tabs().sessions())
                                  : TillTablesLink::storedTabCounts(database());
            },
            [controller](const QString& tableId, const Invoice& invoice) { openInTill(controller, tableId, invoice); });
    }});
}

}  // namespace orvo
