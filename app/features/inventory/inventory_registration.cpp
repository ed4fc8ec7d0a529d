#include "app/features/inventory/inventory_registration.h"

#include "app/data/app_database.h"
#include "app/features/inventory/pages/inventory_content.h"
#include "app/features/inventory/pages/inventory_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

namespace {

// Made when the page is first shown, after sign-in: the user's file is open.
// "product_details" without a product is the same page.
QWidget* makeInventoryPage(HomeController&) { return new InventoryPage(AppDatabase::getInstance()); }

}  // namespace

void registerInventoryPages()
{
    PageRegistry::registerLogicalPage(QStringLiteral("inventory"), LogicalPage{&makeInventoryPage});
    PageRegistry::registerLogicalPage(QStringLiteral("product_details"), LogicalPage{&makeInventoryPage});
}

}  // namespace orvo
