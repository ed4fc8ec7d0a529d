#include "app/features/inventory/inventory_registration.h"

#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

namespace {

// The catalogue on the product page: the first product with the whole list to
// step through, or a blank product to fill in when there is none yet.
QWidget* makeCataloguePage(HomeController&)
{
    AppDatabase& db = AppDatabase::getInstance();
    ProductDetailsOptions options;
    std::vector<Product> products = DataService(db).products().loadProducts();
    for (const Product& p : products)
        if (p.categoryName && !p.categoryName->isEmpty() && !options.categories.contains(*p.categoryName))
            options.categories << *p.categoryName;
    if (products.empty()) {
        options.startInEditMode = true;
    } else {
        options.product = products.front();
        options.productIndex = 0;
        options.products = std::move(products);
    }
    ProductDetailsPage::readFeatureSwitches(options);
    return new ProductDetailsPage(db, std::move(options));
}

}  // namespace

void registerInventoryPages()
{
    // Made when the page is first shown, after sign-in: the user's file is open.
    PageRegistry::registerLogicalPage(QStringLiteral("inventory"), LogicalPage{&makeCataloguePage});
    PageRegistry::registerLogicalPage(QStringLiteral("product_details"), LogicalPage{&makeCataloguePage});
}

}  // namespace orvo
