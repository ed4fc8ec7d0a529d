#include "app/features/sales_orders/sales_orders_registration.h"

#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/core/feature_manager.h"
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/features/sales_orders/services/subscription_student_names.h"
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

QWidget* makeSalesOrdersPage(HomeController&)
{
    AppDatabase& db = AppDatabase::getInstance();
    SalesOrdersPageOptions options;
    options.invoices = loadDocuments(db);
    options.studentNames = SubscriptionStudentNames::load(db);
    options.isEcommerceEnabled = [] { return FeatureManager::instance().isFeatureEnabled(QStringLiteral("ecommerce")); };
    // The owner's part: after each write, reload and hand the list back.
    auto holder = std::make_shared<QPointer<SalesOrdersPage>>();
    options.onRefresh = [holder, &db] {
        if (*holder) (*holder)->setInvoices(loadDocuments(db));
    };
    auto* page = new SalesOrdersPage(db, std::move(options));
    *holder = page;
    return page;
}

}  // namespace

void registerSalesOrdersPages()
{
    PageRegistry::registerLogicalPage(QStringLiteral("sales"), LogicalPage{&makeSalesOrdersPage});
}

}  // namespace orvo
