#include "app/features/warehouse/warehouse_registration.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/warehouse/pages/warehouse_management_page.h"
#include "app/features/warehouse/pages/warehouse_stock_page.h"
#include "app/pages/page_registry.h"

#include <QFutureWatcher>
#include <QPointer>

namespace orvo {

namespace {

// The stock page never reads products itself: its owner here reads the
// catalogue on a worker and hands the list over when it arrives.
void loadProductsInto(WarehouseStockPage* page)
{
    AppDatabase& db = AppDatabase::getInstance();
    QPointer<WarehouseStockPage> guard(page);
    auto* watcher = new QFutureWatcher<std::vector<Product>>(page);
    QObject::connect(watcher, &QFutureWatcherBase::finished, page, [guard, watcher] {
        watcher->deleteLater();
        if (!guard) return;
        try {
            guard->setProducts(watcher->future().takeResult());
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading products"), error);
        }
    });
    watcher->setFuture(DataService::loadProductsOnWorker(db.connection().path()));
}

QWidget* makeStockPage()
{
    auto* page = new WarehouseStockPage(AppDatabase::getInstance(), {});
    loadProductsInto(page);
    // Products made or imported while the page lives join it.
    QObject::connect(page, &WarehouseStockPage::productsChanged, page, [page] { loadProductsInto(page); });
    return page;
}

QWidget* makeManagementPage() { return new WarehouseManagementPage(AppDatabase::getInstance()); }

}  // namespace

void registerWarehousePages()
{
    PageRegistry::registerLogicalPage(pageKeys::warehouseStock,
                                      LogicalPage{[](HomeController&) { return makeStockPage(); }});
    PageRegistry::registerLogicalPage(pageKeys::warehouseManagement,
                                      LogicalPage{[](HomeController&) { return makeManagementPage(); }});
    PageRegistry::registerPage(routes::warehouseStock, [](const QVariantMap&) { return makeStockPage(); });
    PageRegistry::registerPage(routes::warehouseManagement,
                               [](const QVariantMap&) { return makeManagementPage(); });
}

}  // namespace orvo
