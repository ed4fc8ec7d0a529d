#include "app/features/sales_orders/sales_orders_registration.h"

#include "app/data/queries/sync_hold_queries.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/table_change_follower.h"
#include "app/data/data_service.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/features/sales_orders/services/subscription_student_names.h"
#include "app/pages/page_registry.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>

#include <memory>

namespace orvo {

namespace {

// Everything a sales or contact list shows is read from these: a pulled or
// imported document, line or customer shows in the open list.
const QSet<QString> kDocumentTables{QStringLiteral("invoices"), QStringLiteral("invoice_lines"),
                                    QStringLiteral("contacts"), QStringLiteral("products"),
                                    QStringLiteral("sync_holds")};

QSet<qint64> heldDocuments(AppDatabase& db)
{
    QSet<qint64> out;
    for (const QString& id : SyncHoldQueries(db.connection()).rows(QStringLiteral("invoices"))) out.insert(id.toLongLong());
    return out;
}

std::vector<Invoice> loadDocuments(AppDatabase& db)
{
    const DataService data(db);
    return data.documentReader().loadInvoices(data.products().loadProducts());
}

// A read again for an open list: on failure the list keeps what it shows and
// the user is told; the program goes on.
template <typename Read>
void refill(QPointer<SalesOrdersPage> page, AppDatabase& db, const Read& read)
{
    if (!page) return;
    try {
        page->setHeldDocuments(heldDocuments(db));
        page->setInvoices(read());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reloading orders"), error);
        EnhancedSnackBar::showError(page, QStringLiteral("Error loading orders"));
    }
}

QLabel* centredText(const QString& text, const char* name)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QLatin1String(name));
    return label;
}

QWidget* makeSalesOrdersPage(const SalesOrdersPorts& ports)
{
    AppDatabase& db = ports.database();
    SalesOrdersPageOptions options{.onEditQuotation = ports.editQuotation, .makeDocumentDetails = ports.documentDetails};
    try {
        options.invoices = loadDocuments(db);
        options.studentNames = SubscriptionStudentNames::load(db);
        options.heldDocuments = heldDocuments(db);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading orders"), error);
        return centredText(QStringLiteral("Error loading orders"), "salesOrdersError");
    }
    options.isEcommerceEnabled = ports.ecommerceEnabled.function();
    // The owner's part: after each write, reload and hand the list back.
    auto holder = std::make_shared<QPointer<SalesOrdersPage>>();
    const auto reload = [holder, &db] { refill(*holder, db, [&db] { return loadDocuments(db); }); };
    options.onRefresh = reload;
    auto* page = new SalesOrdersPage(db, std::move(options));
    *holder = page;
    TableChangeFollower::follow(db.connection(), page, kDocumentTables, reload);
    return page;
}

// One contact's documents, inside the contact's panel ("contactId"): the sales
// list over exactly them, read again on each refresh and after each change of
// the tables it shows; a message while there are none or the read failed.
class ContactOrdersPanel : public QWidget {
public:
    ContactOrdersPanel(const SalesOrdersPorts& ports, QString contactId)
        : ports_(ports), contactId_(std::move(contactId)), stack_(new QStackedLayout(this))
    {
        setObjectName(QStringLiteral("contactOrdersPanel"));
        empty_ = centredText(QStringLiteral("No orders for this contact"), "contactOrdersEmpty");
        error_ = centredText(QStringLiteral("Error loading orders"), "contactOrdersError");
        stack_->addWidget(empty_);
        stack_->addWidget(error_);
        reload();
        QPointer<ContactOrdersPanel> self(this);
        TableChangeFollower::follow(ports_.database().connection(), this, kDocumentTables, [self] {
            if (self) self->reload();
        });
    }

    void reload()
    {
        std::vector<Invoice> documents;
        try {
            documents = ContactDataService(ports_.database()).getContactOrders(contactId_);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading contact orders"), error);
            // A list already shown keeps its rows; the user is told.
            if (page_) EnhancedSnackBar::showError(page_, QStringLiteral("Error loading orders"));
            else stack_->setCurrentWidget(error_);
            return;
        }
        // Deleted documents are never listed; with only those the contact has no orders.
        std::erase_if(documents, [](const Invoice& d) { return d.deletedAt.has_value(); });
        if (documents.empty()) {
            stack_->setCurrentWidget(empty_);
            return;
        }
        if (page_) page_->setInvoices(std::move(documents));
        else makePage(std::move(documents));
        stack_->setCurrentWidget(page_);
    }

private:
    void makePage(std::vector<Invoice> documents)
    {
        AppDatabase& db = ports_.database();
        SalesOrdersPageOptions options{.onEditQuotation = ports_.editQuotation,
                                       .makeDocumentDetails = ports_.documentDetails};
        options.invoices = std::move(documents);
        // The Orders figure counts every document of the contact; a vendor's are purchases.
        options.allTabEveryKind = true;
        try {
            options.studentNames = SubscriptionStudentNames::load(db);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading student names"), error);
        }
        options.isEcommerceEnabled = ports_.ecommerceEnabled.function();
        QPointer<ContactOrdersPanel> self(this);
        options.onRefresh = [self] {
            if (self) self->reload();
        };
        page_ = new SalesOrdersPage(db, std::move(options));
        page_->setObjectName(QStringLiteral("contactOrdersPage"));
        stack_->addWidget(page_);
    }

    SalesOrdersPorts ports_;
    QString contactId_;
    QStackedLayout* stack_;
    QLabel* empty_ = nullptr;
    QLabel* error_ = nullptr;
    QPointer<SalesOrdersPage> page_;
};

QWidget* makeContactOrdersPage(const SalesOrdersPorts& ports, const routes::ContactOrdersArgs& arguments)
{
    return new ContactOrdersPanel(ports, arguments.contactId);
}

}  // namespace

void registerSalesOrdersPages(const SalesOrdersPorts& ports)
{
    PageRegistry::registerLogicalPage(pageKeys::sales,
                                      LogicalPage{[ports](HomeController&) { return makeSalesOrdersPage(ports); }});
    PageRegistry::registerPage(routes::contactOrders,
                               [ports](const routes::ContactOrdersArgs& arguments) { return makeContactOrdersPage(ports, arguments); });
}

}  // namespace orvo
