#include "app/startup/till_table_order.h"

#include "app/data/app_database.h"
#include "app/features/pos/pos_registration.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/invoice_editing.h"
#include "app/features/pos/widgets/table_selector.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/features/restaurant/pages/till_tables_link.h"
#include "app/models/invoice.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/startup/shown_till.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace orvo {

namespace {

// A tab of its own (the active one only when it holds nothing), bound to the
// table, with the document's lines to edit. Waits for the till's catalogue
// when it is still loading.
void loadTableOrder(TillPage& till, const QString& tableId, const Invoice& invoice)
{
    QPointer<TillPage> page(&till);
    auto load = [page, tableId, invoice] {
        if (!page) return;
        (void)InvoiceEditing::openForEditing(page->tabs(), invoice, page->catalogue().products(), tableId);
        page->tables().updateChip();
        page->refresh();
    };
    if (till.isLoaded()) return load();
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(&till, &TillPage::loaded, &till, [once, load] {
        QObject::disconnect(*once);
        load();
    });
}

// The till's factory is wrapped so each till made gets its "Manage" link to the tables page.
void linkManage()
{
    const auto pos = PageRegistry::logicalPage(QStringLiteral("pos"));
    if (!pos || !pos->factory) return;
    LogicalPage linked = *pos;
    linked.factory = [make = pos->factory](HomeController& home) -> QWidget* {
        QWidget* page = make(home);
        if (auto* till = qobject_cast<TillPage*>(page)) {
            QPointer<HomeController> controller(&home);
            till->tables().setManageHandler([controller] {
                if (controller) controller->navigate(QStringLiteral("tables"), HomeController::Source::drawer);
            });
        }
        return page;
    };
    PageRegistry::registerLogicalPage(pageKeys::pos, linked, PageRegistry::Registration::replaces);
}

QHash<QString, int> tabCounts()
{
    if (TillPage* till = currentTill()) {
        std::vector<std::optional<QString>> tables;
        for (const CartTab& tab : till->tabs().sessions()) tables.push_back(tab ? tab->selectedTableId : std::nullopt);
        return TillTablesLink::openTabCounts(tables);
    }
    return TillTablesLink::storedTabCounts(AppDatabase::getInstance());
}

void openOrder(HomeController& home, const QString& tableId, const Invoice& invoice)
{
    home.navigate(QStringLiteral("pos"), HomeController::Source::drawer);
    if (TillPage* till = currentTill()) return loadTableOrder(*till, tableId, invoice);
    // The pane may make the till a turn later (after a question on unsaved changes).
    QTimer::singleShot(0, &home, [tableId, invoice] {
        if (TillPage* till = currentTill()) loadTableOrder(*till, tableId, invoice);
    });
}

}  // namespace

void openTableOrderInTill(const QString& tableId, const Invoice& invoice)
{
    onShownTill("A table's order cannot be opened", [tableId, invoice](TillPage& till) {
        loadTableOrder(till, tableId, invoice);
    });
}

TablesTillPorts tablesTillPorts()
{
    return {&linkManage, &tabCounts, &openOrder};
}

}  // namespace orvo
