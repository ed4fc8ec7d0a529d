/*
 * Registers a factory for the purchase page; each time it runs, it loads the documents, builds the
 * page and ties one reload function to two triggers, the page's own onRefresh and changes in the
 * followed tables. If the first load fails, an error label takes the page's place. If a later one
 * fails, the error is logged and shown over the page.
 */
#include "app/features/purchases/purchases_registration.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/table_change_follower.h"
#include "app/data/data_service.h"
#include "app/features/purchases/pages/purchase_page.h"
#include "app/pages/page_registry.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace orvo {

namespace {

// Products are loaded first because loadInvoices takes them as input.
std::vector<Invoice> loadDocuments(AppDatabase& db)
{
    const DataService data(db);
    return data.documentReader().loadInvoices(data.products().loadProducts());
}

QLabel* errorText()
{
    auto* label = new QLabel(QStringLiteral("Error loading purchases"));
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("purchasesError"));
    return label;
}

QWidget* makePurchasePage(const PurchasePorts& ports)
{
    AppDatabase& db = ports.database();
    PurchasePageOptions options{.makeDocumentDetails = ports.documentDetails};
    try {
        options.invoices = loadDocuments(db);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading purchases"), error);
        return errorText();
    }
    options.onStartPurchaseOrder = ports.startPurchaseOrder;
    // The owner's part: after each write, and after a sync or an import
    // changed what it shows, reload and hand the list back; a failed read
    // keeps what is shown.
    auto holder = std::make_shared<QPointer<PurchasePage>>();
    // The page does not exist yet when this is made, so it reaches it through the shared holder,
    // filled after construction. The QPointer is null before that and after the page is destroyed,
    // and the reload then does nothing. db is held by reference and must outlive the page.
    const auto reload = [holder, &db] {
        if (!*holder) return;
        try {
            (*holder)->setInvoices(loadDocuments(db));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error reloading purchases"), error);
            EnhancedSnackBar::showError(*holder, QStringLiteral("Error loading purchases"));
        }
    };
    options.onRefresh = reload;
    auto* page = new PurchasePage(db, std::move(options));
    *holder = page;
    TableChangeFollower::follow(db.connection(), page,
                                {QStringLiteral("invoices"), QStringLiteral("invoice_lines"), QStringLiteral("contacts"),
                                 QStringLiteral("products")},
                                reload);
    return page;
}

}  // namespace

void registerPurchasePages(const PurchasePorts& ports)
{
    // The ports are captured by value, since the factory runs later, when the caller's reference
    // may no longer be valid. The database is asked for only then.
    PageRegistry::registerLogicalPage(pageKeys::purchase,
                                      LogicalPage{[ports](HomeController&) { return makePurchasePage(ports); }});
}

}  // namespace orvo
