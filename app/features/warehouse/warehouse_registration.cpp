/*
 * Registers the stock and management pages, each under a logical key and under a route, with
 * factories that build a new page on each call. A stock page starts without products and gets them
 * from a worker read, which is repeated when the page reports that products changed. Its export
 * function is built on the first request and then reused. The page owns the watchers and
 * connections, so they end with it.
 */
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
        // Stands before the early return so that each finished read releases its watcher. The
        // deletion is deferred because the watcher is the object emitting this signal.
        watcher->deleteLater();
        if (!guard) return;
        try {
            // takeResult moves the list out and rethrows what the worker threw, so a failed read
            // is logged and the page keeps the products it had.
            guard->setProducts(watcher->future().takeResult());
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading products"), error);
        }
    });
    // Set after the connection, so that a read which ends at once still reaches the handler.
    watcher->setFuture(DataService::loadProductsOnWorker(db.connection().path()));
}

QWidget* makeStockPage(AppDatabase& db, const WarehousePorts& ports)
{
    auto* page = new WarehouseStockPage(db, {});
    loadProductsInto(db, page);
    // Products made or imported while the page lives join it.
    QObject::connect(page, &WarehouseStockPage::productsChanged, page, [&db, page] { loadProductsInto(db, page); });
    // The export is made at the first one and kept with the page.
    QObject::connect(page, &WarehouseStockPage::exportRequested, page,
                     [page, make = ports.stockExport, start = std::function<void()>()](bool arabic) mutable {
                         // `start` is empty until the first request. The lambda is mutable because
                         // it fills its own copy, which lives as long as the connection.
                         if (!start) {
                             QPointer<WarehouseStockPage> guard(page);
                             start = make(page, arabic, [guard](bool running) {
                                 if (guard) guard->setExporting(running);
                             });
                         }
                         start();
                     });
    return page;
}

}  // namespace

void registerWarehousePages(const WarehousePorts& ports)
{
    // Copied for the factories, which outlive the `ports` reference. They call database() when a
    // page is built, not at registration.
    const auto database = ports.database;
    PageRegistry::registerLogicalPage(pageKeys::warehouseStock, LogicalPage{[database, ports](HomeController&) {
                                          return makeStockPage(database(), ports);
                                      }});
    PageRegistry::registerLogicalPage(pageKeys::warehouseManagement, LogicalPage{[database](HomeController&) {
                                          return new WarehouseManagementPage(database());
                                      }});
    PageRegistry::registerPage(routes::warehouseStock,
                               [database, ports](const QVariantMap&) { return makeStockPage(database(), ports); });
    PageRegistry::registerPage(routes::warehouseManagement,
                               [database](const QVariantMap&) { return new WarehouseManagementPage(database()); });
}

}  // namespace orvo
