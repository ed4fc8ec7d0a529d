#include "app/features/sales_orders/sales_orders_registration.h"

#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/core/feature_manager.h"
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/features/sales_orders/services/subscription_student_names.h"
#include "app/pages/page_registry.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace orvo {

namespace {

std::vector<Invoice> loadDocuments(AppDatabase& db)
{
    const DataService data(db);
    return data.documentReader().loadInvoices(data.products().loadProducts());
}

QWidget* makeSalesOrdersPage(const SalesOrdersPorts& ports)
{
    AppDatabase& db = AppDatabase::getInstance();
    SalesOrdersPageOptions options{.onEditQuotation = ports.editQuotation};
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

QLabel* centredText(const QString& text, const char* name)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QLatin1String(name));
    return label;
}

// One contact's documents, inside the contact's panel ("contactId"): the sales
// list over exactly them, read again on each refresh; a message when there are
// none or the read failed.
QWidget* makeContactOrdersPage(const SalesOrdersPorts& ports, const QVariantMap& arguments)
{
    const QString contactId = arguments.value(QStringLiteral("contactId")).toString();
    AppDatabase& db = AppDatabase::getInstance();
    std::vector<Invoice> documents;
    try {
        documents = ContactDataService(db).getContactOrders(contactId);
    } catch (const std::exception&) {
        return centredText(QStringLiteral("Error loading orders"), "contactOrdersError");
    }
    if (documents.empty()) return centredText(QStringLiteral("No orders for this contact"), "contactOrdersEmpty");
    SalesOrdersPageOptions options{.onEditQuotation = ports.editQuotation};
    options.invoices = std::move(documents);
    options.studentNames = SubscriptionStudentNames::load(db);
    options.isEcommerceEnabled = [] { return FeatureManager::instance().isFeatureEnabled(QStringLiteral("ecommerce")); };
    auto holder = std::make_shared<QPointer<SalesOrdersPage>>();
    options.onRefresh = [holder, contactId] {
        if (*holder) (*holder)->setInvoices(ContactDataService(AppDatabase::getInstance()).getContactOrders(contactId));
    };
    auto* page = new SalesOrdersPage(db, std::move(options));
    page->setObjectName(QStringLiteral("contactOrdersPage"));
    *holder = page;
    return page;
}

}  // namespace

void registerSalesOrdersPages(const SalesOrdersPorts& ports)
{
    PageRegistry::registerLogicalPage(QStringLiteral("sales"),
                                      LogicalPage{[ports](HomeController&) { return makeSalesOrdersPage(ports); }});
    PageRegistry::registerPage(routes::contactOrders,
                               [ports](const QVariantMap& arguments) { return makeContactOrdersPage(ports, arguments); });
}

}  // namespace orvo
