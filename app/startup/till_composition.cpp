/*
 * Binds the till page to the rest of the program: ports() fills a struct of callables through
 * which the page reaches settings, dialogs, the database and the server. Building the struct reads
 * nothing; the callables look up the shared database, feature switches and connectivity when they
 * run, so a later change shows at the next call. Work that ends later (a return, a receipt print,
 * a product fetch) reports through callbacks, and those that touch the caller's widget hold it in
 * a QPointer because it may be gone by then. The table settings are captured by reference.
 */
#include "app/startup/till_composition.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/data_service/settings_data_service.h"
#include "app/features/core/feature_manager.h"
#include "app/data/data_service.h"
#include "app/data/data_service/document_reader.h"
#include "app/features/documents/services/stored_document_prints.h"
#include "app/features/documents/widgets/original_invoice_search_dialog.h"
#include "app/features/inventory/option_picker.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/features/pos/services/cash_session_service.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/widgets/till_text.h"
#include "app/features/restaurant/pages/tables_management_content.h"
#include "app/features/restaurant/services/restaurant_table_settings_service.h"
#include "app/pages/page_registry.h"
#include "app/core/routes.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/services/sync/scanned_product_fetch.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/navigator.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QPointer>

namespace orvo {

namespace {

// Walks up from the widget itself to the nearest enclosing Navigator, so details opened inside a
// nested one stay there, and falls back to the root one. A null `from` skips the walk and goes
// straight to the root.
void openProductDetails(QWidget* from, const Product& product)
{
    QWidget* page = PageRegistry::open(routes::productDetails, routes::ProductDetailsArgs{product.id});
    if (!page) return;  // the product is gone
    Navigator* navigator = nullptr;
    for (QWidget* w = from; w && !navigator; w = w->parentWidget()) navigator = qobject_cast<Navigator*>(w);
    if (!navigator) navigator = Navigator::root();
    if (navigator) return navigator->push(page);
    // With no navigator to take the page, it becomes a window of its own that must delete itself,
    // as nobody else holds the pointer.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
}

// Blocks in a nested event loop until the dialog closes. Every outcome other than a chosen contact
// comes back as nullopt, so the caller cannot tell a cancel from the rest.
std::optional<Contact> pickReturnCustomer(QWidget* parent, const std::vector<Contact>& contacts)
{
    CustomerSelectionDialog dialog(contacts, std::nullopt, AppDatabase::getInstance(), parent);
    dialog.exec();
    if (dialog.outcome() != CustomerSelectionDialog::Outcome::chosen) return std::nullopt;
    return dialog.contact();
}

// A return made at the till prints its receipt, as a sale does at completion.
void printRefundReceipt(const QPointer<QWidget>& owner, qint64 returnId)
{
    // Failures arrive by two roads: loading the document or starting the print throws into the
    // catch below, while an error during printing reaches onFailed. Neither leaves this function,
    // as the return is already stored and must not appear to fail for want of a receipt.
    try {
        AppDatabase& db = AppDatabase::getInstance();
        const auto stored = DataService(db).documentReader().loadInvoiceWithPayments(returnId);
        if (!stored) return;
        // Copied out because the continuation runs after `stored` has gone out of scope.
        const QString number = stored->number();
        // Returns and credit notes count their numbers apart: the word tells which one printed.
        const QString printedFor = stored->orderType == OrderType::creditNote
                                       ? tillText("Receipt printed for Credit Note #", "تمت طباعة إيصال الإشعار الدائن #")
                                       : tillText("Receipt printed for Return #", "تمت طباعة إيصال المرتجع #");
        // Never a print dialog in the middle of a refund: only where a printer is found.
        ReceiptService::printReceiptWithoutAsking(
            StoredDocumentPrints::receiptFor(db, *stored, DataService(db).settings().loadSettings()))
            .then(qApp, [owner, number, printedFor](bool printed) {
                if (printed) AppLogger::i(QStringLiteral("Refund receipt printed for ") + number);
                // A print that did not happen, without an error, passes silently; a successful one
                // is logged even when the owner has closed.
                if (printed && owner) EnhancedSnackBar::showInfo(owner->window(), printedFor + number);
            })
            .onFailed(qApp, [owner](const std::exception& error) {
                AppLogger::e(QStringLiteral("Error printing the refund receipt"), error);
                if (owner)
                    EnhancedSnackBar::showError(owner->window(), tillText("Error printing receipt: ", "خطأ في طباعة الإيصال: ") +
                                                                     QString::fromUtf8(error.what()));
            });
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error printing the refund receipt"), error);
    }
}

// Returns at once; `done` is called when the dialog finishes, with true for an accepted return and
// false for a cancelled one. If the parent is destroyed first, `done` is not called, so nothing
// may depend on it for clean-up.
void openReturn(QWidget* parent, bool allowUnreferenced, const std::optional<QString>& posSessionId,
                std::function<void(bool)> done)
{
    auto* dialog = new OriginalInvoiceSearchDialog(AppDatabase::getInstance(), allowUnreferenced, posSessionId,
                                                   &pickReturnCustomer, parent);
    dialog->setObjectName(QStringLiteral("originalInvoiceSearchDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> owner(parent);
    QObject::connect(dialog, &QDialog::finished, dialog, [owner, dialog, done = std::move(done)](int result) {
        // The receipt is started before `done` runs but prints on its own, so `done` must not
        // expect it to be finished. The id is read here while the dialog still exists.
        if (result == QDialog::Accepted && dialog->createdReturnId()) printRefundReceipt(owner, *dialog->createdReturnId());
        if (owner && done) done(result == QDialog::Accepted);
    });
    dialog->open();
}

// Only while the server answers: offline, a miss is told at once rather than
// after the connection's time-out.
void fetchScannedProduct(const QString& barcode, std::function<void(bool)> done)
{
    // Here `done` runs before this function returns, whereas a real fetch calls it later from the
    // event loop; callers must cope with both. It is called without a test, so it must hold a
    // callable.
    if (!AppDatabase::hasInstance() || !ConnectivityService::instance().isPostgresConnected()) return done(false);
    auto* watcher = new QFutureWatcher<bool>(qApp);
    QObject::connect(watcher, &QFutureWatcherBase::finished, qApp, [watcher, done = std::move(done)] {
        // Deferred, because the watcher is still emitting its signal and its result is read on the
        // next line.
        watcher->deleteLater();
        done(watcher->result());
    });
    // Set after the connection above, so that a fetch which ends quickly cannot finish unheard.
    // The worker gets the database's path, not the instance used on this thread.
    watcher->setFuture(ScannedProductFetch::fetchOnWorker(AppDatabase::getInstance().connection().path(), barcode));
}

// The product attributes' picker, over the signed-in file and the switch as it is at each sale.
bool pickOptions(QWidget* context, const Product& product, const QString& title, OptionPickDone done)
{
    const auto featureOn = [](const QString& featureId) { return FeatureManager::instance().isFeatureEnabled(featureId); };
    return openOptionPicker(AppDatabase::getInstance(), featureOn, context, product, title, std::move(done));
}

// Translates the till's inputs into the tables page's options. The new widget belongs to `parent`;
// without one the caller must delete it.
QWidget* makeTablesView(const RestaurantTableSettingsService& tables, const TillTablesViewInputs& inputs,
                        QWidget* parent)
{
    TablesManagementOptions options;
    options.embedded = true;
    options.onClose = inputs.onClose;
    options.onAddItems = inputs.onAddItems;
    options.isExpanded = inputs.expanded;
    options.onToggleExpand = inputs.onToggleExpand;
    // The embedded view shows no per-tab counts.
    return new TablesManagementContent(AppDatabase::getInstance(), tables, std::move(options), parent);
}

}  // namespace

// Gathers three sources: the feature switches, the installation's table settings and the stored
// POS settings. With no database open it returns the default TillSettings before touching any of
// them.
TillSettings TillComposition::readSettings(const RestaurantTableSettingsService& tables)
{
    TillSettings settings;
    if (!AppDatabase::hasInstance()) return settings;
    auto& modules = FeatureManager::instance();
    // Must come before the switches are read below; it runs again at each call.
    modules.initialize();
    settings.kitchenDisplayEnabled = modules.isFeatureEnabled(switches::kitchenDisplay.name());
    settings.deliveryOrdersEnabled = modules.isFeatureEnabled(switches::ecommerce.name());
    settings.tablesEnabled = modules.isFeatureEnabled(switches::tablesManagement.name());
    settings.preparationTicketsEnabled = modules.isFeatureEnabled(switches::preparationPrinter.name());
    settings.requireTableForDineIn = tables.getRequireTableForDineIn();
    // A key that was never stored counts as false. With allowUnreferencedReturns stored as true
    // but enablePosReturns false, the result is false for both.
    const QVariantMap pos = SettingsDataService(AppDatabase::getInstance()).loadSettings();
    settings.enablePosReturns = pos.value(QStringLiteral("enablePosReturns"), false).toBool();
    // Unreferenced returns only ever as a kind of return.
    settings.allowUnreferencedReturns =
        settings.enablePosReturns && pos.value(QStringLiteral("allowUnreferencedReturns"), false).toBool();
    return settings;
}

std::optional<QString> TillComposition::openCashSessionId()
{
    if (!AppDatabase::hasInstance()) return std::nullopt;
    std::optional<QString> user;
    // An empty user name is treated like no session: `user` stays nullopt rather than holding an
    // empty string.
    if (const auto session = UserSession::current(); session && !session->username().isEmpty()) user = session->username();
    try {
        const CashSessionService::State state = CashSessionService(AppDatabase::getInstance()).loadState(user);
        if (!state.openSession) return std::nullopt;
        return state.openSession->id;
    } catch (const std::exception& error) {
        // A failed read is logged and then looks the same to the caller as having no open session.
        AppLogger::e(QStringLiteral("Error reading the open cash session"), error);
        return std::nullopt;
    }
}

TillPagePorts TillComposition::ports(const RestaurantTableSettingsService& tables)
{
    TillPagePorts ports;
    // A callable rather than a value, so each call gives the settings as they are at that moment.
    ports.readSettings = [&tables] { return readSettings(tables); };
    ports.openProductDetails = &openProductDetails;
    ports.openReturn = &openReturn;
    ports.makeTablesView = [&tables](const TillTablesViewInputs& inputs, QWidget* parent) {
        return makeTablesView(tables, inputs, parent);
    };
    ports.fetchScannedProduct = &fetchScannedProduct;
    ports.pickOptions = &pickOptions;
    ports.server = serverState();
    return ports;
}

TillServerState TillComposition::serverState()
{
    TillServerState server;
    // Until the first probe has answered, the server is presumed to be there; after that the
    // connection decides. Not yet answered gives true, answered and connected true, answered and
    // not connected false.
    server.answers = [] {
        const auto& connectivity = ConnectivityService::instance();
        return !connectivity.hasAnswered() || connectivity.isPostgresConnected();
    };
    // Both signals are needed, as answers() rests on two facts: a first probe that finds no server
    // turns it from true to false although the connection was never up. `changed` may therefore
    // run more than once for one probe. The connections end with `context`.
    server.watchAnswers = [](QObject* context, std::function<void()> changed) {
        auto& connectivity = ConnectivityService::instance();
        QObject::connect(&connectivity, &ConnectivityService::connectedChanged, context, [changed](bool) { changed(); });
        QObject::connect(&connectivity, &ConnectivityService::answered, context, changed);
    };
    server.watchSyncRuns = [](QObject* context, std::function<void()> ended) {
        QObject::connect(&SyncCompletionService::instance(), &SyncCompletionService::completed, context,
                         [ended] { ended(); });
    };
    return server;
}

}  // namespace orvo
