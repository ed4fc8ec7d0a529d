#include "app/features/purchases/purchases_registration.h"

#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/purchases/pages/purchase_page.h"
#include "app/pages/page_registry.h"

#include <QPointer>

#include <memory>

namespace orvo {

namespace {

std::vector<Invoice> loadDocuments(AppDatabase& db)
{
    const DataService data(db);
    return data.documentReader().loadInvoices(data.products().loadProducts());
}

QWidget* makePurchasePage(const PurchasePorts& ports)
{
    AppDatabase& db = AppDatabase::getInstance();
    PurchasePageOptions options;
    options.invoices = loadDocuments(db);
    options.onStartPurchaseOrder = ports.startPurchaseOrder;
    // The owner's part: after each write, reload and hand the list back.
    auto holder = std::make_shared<QPointer<PurchasePage>>();
    options.onRefresh = [holder, &db] {
        if (*holder) (*holder)->setInvoices(loadDocuments(db));
    };
    auto* page = new PurchasePage(db, std::move(options));
    *holder = page;
    return page;
}

}  // namespace

void registerPurchasePages(const PurchasePorts& ports)
{
    PageRegistry::registerLogicalPage(QStringLiteral("purchase"),
                                      LogicalPage{[ports](HomeController&) { return makePurchasePage(ports); }});
}

}  // namespace orvo
