/*
 * Binds the inventory routes and page keys to functions that build their widgets. Registration
 * hands over closures, each with its own copy of the ports, and the database port is called only
 * when a page is made. The two product routes meet in makeProductPage, which adds closing,
 * switches and stock adjustment to the options before the page takes them. A page embedded by
 * another feature goes through makeProductDetailsPage instead and keeps the caller's closing and
 * stock options.
 */
#include "app/features/inventory/inventory_registration.h"

#include "app/data/app_database.h"
#include "app/data/data_service/product_data_service.h"
#include "app/features/inventory/models/inventory_filter.h"
#include "app/features/inventory/pages/inventory_content.h"
#include "app/features/inventory/pages/inventory_page.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/pages/page_registry.h"
#include "app/core/app_logger.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/navigator.h"

#include <QApplication>

#include <QPointer>

namespace orvo {

namespace {

// Made when the page is first shown, after sign-in: the user's file is open.
// "product_details" without a product is the same page.
QWidget* makeInventoryPage(const InventoryPorts& ports)
{
    return new InventoryPage(ports.database(), ports.featureOn.function(), ports.adjustStock.function());
}

// A product page pushed as a full page leaves through the navigator holding it.
void closeWithNavigator(ProductDetailsOptions& options, const std::shared_ptr<QPointer<QWidget>>& page)
{
    // The closure shares the holder and does not own the page. QPointer turns null once the page
    // is destroyed, and a late call then does nothing.
    options.onClose = [page](const std::optional<Product>&) {
        // Starts at the page and climbs, so with nested navigators the nearest one pops.
        for (QWidget* w = page->data(); w; w = w->parentWidget())
            if (auto* navigator = qobject_cast<Navigator*>(w)) {
                navigator->pop();
                return;
            }
        // No navigator holds the page: it closes itself.
        if (*page) (*page)->close();
    };
}

QWidget* makeProductPage(const InventoryPorts& ports, ProductDetailsOptions options)
{
    // onClose has to be in the options before the page exists, so it gets this empty holder, which
    // is filled once the constructor returns. Until then closing has no effect.
    auto holder = std::make_shared<QPointer<QWidget>>();
    closeWithNavigator(options, holder);
    ProductDetailsPage::readFeatureSwitches(options, ports.featureOn.function());
    options.adjustStock = ports.adjustStock.function();
    auto* page = new ProductDetailsPage(ports.database(), std::move(options));
    *holder = page;
    return page;
}

// The product by its id; an id that is no product (deleted, or never one)
// opens nothing and says so.
QWidget* makeProductDetails(const InventoryPorts& ports, const routes::ProductDetailsArgs& arguments)
{
    // The whole list is loaded, not one product: the category names for the form are drawn from it
    // too.
    const std::vector<Product> products = ProductDataService(ports.database()).loadProducts();
    const QString& id = arguments.productId;
    auto found = std::find_if(products.begin(), products.end(), [&id](const Product& p) { return p.id == id; });
    if (found == products.end()) {
        AppLogger::w(QStringLiteral("Product details asked for a product that is not there: ") + id);
        EnhancedSnackBar::showError(QApplication::activeWindow(), AppLocalizations::of().productNotFound());
        // No page is made, and the null goes back through the registered closure.
        return nullptr;
    }
    ProductDetailsOptions options;
    options.product = *found;
    options.categories = inventoryCategoryNames(products);
    return makeProductPage(ports, std::move(options));
}

// An empty product in editing mode.
QWidget* makeAddProduct(const InventoryPorts& ports)
{
    ProductDetailsOptions options;
    options.startInEditMode = true;
    options.product.isActive = true;
    options.categories = inventoryCategoryNames(ProductDataService(ports.database()).loadProducts());
    return makeProductPage(ports, std::move(options));
}

}  // namespace

void registerInventoryPages(const InventoryPorts& ports)
{
    InventoryContent::warmUp();
    PageRegistry::registerLogicalPage(pageKeys::inventory,
                                      LogicalPage{[ports](HomeController&) { return makeInventoryPage(ports); }});
    PageRegistry::registerLogicalPage(pageKeys::productDetails,
                                      LogicalPage{[ports](HomeController&) { return makeInventoryPage(ports); }});
    PageRegistry::registerPage(routes::productDetails,
                               [ports](const routes::ProductDetailsArgs& arguments) { return makeProductDetails(ports, arguments); });
    PageRegistry::registerPage(routes::addProduct, [ports](const QVariantMap&) { return makeAddProduct(ports); });
}

QWidget* makeProductDetailsPage(AppDatabase& db, ProductDetailsOptions options,
                                const std::function<bool(const QString& featureId)>& featureOn)
{
    // Must come before the move below: the switches are written into the options, which the page
    // then takes over.
    ProductDetailsPage::readFeatureSwitches(options, featureOn);
    return new ProductDetailsPage(db, std::move(options));
}

}  // namespace orvo
