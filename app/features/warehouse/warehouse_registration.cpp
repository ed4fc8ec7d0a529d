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
void loadProductsInto(AppDatabase& db, WarehouseStockPage* page)
{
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

QWidget* makeStockPage(AppDatabase& db)
{
    auto* page = new WarehouseStockPage(db, {});
    loadProductsInto(db, page);
    // Products made or imported while the page lives join it.
    QObject::connect(page, &WarehouseStockPage::productsChanged, page, [&db, page] { loadProductsInto(db, page); });
    return page;
}

}  // namespace

void registerWarehousePages(const WarehousePorts& ports)
{
    const auto database = ports.database;
    PageRegistry::registerLogicalPage(pageKeys::warehouseStock,
                                      LogicalPage{[database](HomeController&) { return makeStockPage(database()); }});
    PageRegistry::registerLogicalPage(pageKeys::warehouseManagement, LogicalPage{[database](HomeController&) {
                                          return new WarehouseManagementPage(database());
                                      }});
    PageRegistry::registerPage(routes::warehouseStock,
                               [database](const QVariantMap&) { return makeStockPage(database()); });
    PageRegistry::registerPage(routes::warehouseManagement,
                               [database](const QVariantMap&) { return new WarehouseManagementPage(database()); });
}

}  // namespace orvo
