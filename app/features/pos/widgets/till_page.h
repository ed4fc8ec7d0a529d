// The till: the main window's logical page "pos". It owns the cart tabs and
// their drafts, the catalogue the till sells from (categories, search, the
// stock of its warehouse), every cart operation, and builds the content area
// (product grid, cart sidebar, scans) from them after each change. The
// catalogue loads on a worker; the drafts are restored once it is there.
// UI thread; the main window's pane owns it.
#pragma once

#include "app/features/pos/widgets/till_checkout.h"
#include "app/features/pos/widgets/till_page_ports.h"
#include "app/features/pos/models/cart_item.h"
#include "app/features/pos/services/till_catalogue.h"
#include "app/models/contact.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QTimer;
class QToolButton;

namespace orvo {

namespace sql {
class ChangeSubscription;
}

class AppDatabase;
class CartEditor;
class CashSessionController;
class CartTabs;
class DraftCartService;
class OrderCompletionService;
class POSContent;
struct POSContentTables;
class ProductImageCache;
class ScheduledOrdersPanel;
class ScheduledOrdersTill;
class TableSelector;

class TillPage : public QWidget {
    Q_OBJECT
public:
    // Below this window width the tab chips show an icon, their label as tooltip.
    static constexpr int kNarrowChipsBelow = 500;
    static constexpr char16_t kReceiptLongIcon = 0xef6e;
    static constexpr char16_t kPointOfSaleIcon = 0xf17e;

    // `db` is the business file on this thread; it outlives the page. The
    // program's composition hands the ports; without them the till offers
    // none of what they serve.
    explicit TillPage(AppDatabase& db, TillPagePorts ports = {}, QWidget* parent = nullptr);
    ~TillPage() override;
    // Stores the draft carts now: the main window closes while the user's
    // file is still open. A failure is logged.
    void saveDrafts();

    [[nodiscard]] POSContent* content() const { return content_; }
    [[nodiscard]] CartTabs& tabs() const { return *tabs_; }
    [[nodiscard]] ScheduledOrdersTill& scheduledOrders() const { return *scheduled_; }
    [[nodiscard]] ScheduledOrdersPanel* scheduledPanel() const { return scheduledPanel_; }
    [[nodiscard]] CashSessionController& cashSessions() const { return *cash_; }
    [[nodiscard]] TableSelector& tables() const { return *tables_; }
    [[nodiscard]] TillCatalogue& catalogue() { return catalogue_; }
    // The customers the customer choice offers.
    [[nodiscard]] const std::vector<Contact>& customers() const { return contacts_; }
    [[nodiscard]] bool isLoaded() const { return loaded_; }
    [[nodiscard]] ProductImageCache* images() const { return images_; }
    [[nodiscard]] bool isSearchVisible() const { return searchVisible_; }
    void setSearchVisible(bool visible);
    [[nodiscard]] QLineEdit* searchField() const { return searchField_; }

    // Cart operations on the active tab (the content area's callbacks).
    void addToCart(const Product& product);
    void incrementQuantity(const Product& product);
    void selectCategory(const QString& entry);

    // The order's checkout: the checkout dialog opens from here.
    void openCheckout();
    // Placing the order without the dialog.
    void quickCheckout();
    // The active tab's customer: the customer dialog opens from here.
    void selectCustomer();

    // Re-reads the stock of the till's warehouse (after a sale or a stock change).
    void reloadWarehouseStock();
    // The same read on a worker over its own connection, for a sync's
    // announcements: a large catalogue's stock takes longer than a frame.
    void reloadWarehouseStockOnWorker();
    // The customers read again on a worker, for a change of the contacts.
    void reloadContacts();
    // Hands the current state to the content area and the sidebar.
    void refresh();

    // The settings and switches as the till reads them now.
    [[nodiscard]] TillSettings settings() const;
    // The return search for a return or credit note at the till (only while returns are on).
    void openReturn();
    // Saves `cost` (main currency) as the product's cost of `line` and puts the saved product in its lines.
    void saveProductCost(const CartLine& line, double cost);
    // Asks before closing a tab that holds lines ("Discard Order" / "Discard Edit").
    void closeTab(int index);
    // The embedded tables view.
    [[nodiscard]] bool isTablesViewOpen() const { return tablesViewOpen_; }
    void setTablesViewOpen(bool open);
    // "Add items" on a table's open order in the tables view: a tab bound to
    // the table (a new one unless the active tab is empty) edits the order.
    void addItemsToTableOrder(const QString& tableId, qint64 invoiceId);

signals:
    // The catalogue is in and the drafts restored.
    void loaded();
    // The active tab's lines changed (the grid and sidebar were redrawn).
    void cartChanged();
    // An edited document was written back; the program shows the documents.
    void editCompleted(qint64 invoiceId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Opens the options of a product that has them (true), which then add it as picked.
    bool askOptions(const Product& product);
    // The checkout's view of the till: its rules, file, tabs and what follows a sale.
    [[nodiscard]] TillCheckout::Context checkoutContext();
    // The active tab would go to the kitchen display (the switch on, its Kitchen choice).
    [[nodiscard]] bool activeTabGoesToKitchen();
    void buildTabBar();
    void buildSidebar();
    void refreshSidebar();
    void buildScheduled();
    void refreshScheduled();
    // The active tab's time is still ahead: placing it schedules it.
    [[nodiscard]] bool activeTabIsScheduled() const;
    void rebuildTabChips();
    void loadCatalogue();
    // Follows the file's product and stock tables (a sync's pull, another
    // page's edit): the grid reads them again and keeps the tabs, category and search.
    void watchCatalogue();
    // A change after a quiet spell is read at once; changes that keep coming
    // (a sync storing page after page) are read once a second, not per page.
    void scheduleCatalogueApply();
    void applyCatalogueChanges();
    void reloadProducts();
    // A scan the catalogue lacked, asked of the server; added once stored here.
    void fetchScanned(const QString& code);
    void addScannedFromServer();
    void registerShortcuts();
    void changeCart(const std::function<void()>& change);
    // The open tabs' lines take the catalogue's fresh copy of their product.
    void followSavedProducts();
    [[nodiscard]] POSContentTables tablesInputs();

    AppDatabase& db_;
    TillPagePorts ports_;
    std::unique_ptr<DraftCartService> drafts_;
    std::unique_ptr<CartTabs> tabs_;
    std::unique_ptr<CartEditor> editor_;
    std::unique_ptr<OrderCompletionService> completion_;
    TillCatalogue catalogue_;
    std::vector<Contact> contacts_;
    ProductImageCache* images_ = nullptr;
    QWidget* tabBar_ = nullptr;
    QHBoxLayout* tabChips_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QToolButton* closeSearch_ = nullptr;
    POSContent* content_ = nullptr;
    QWidget* sidebar_ = nullptr;
    ScheduledOrdersTill* scheduled_ = nullptr;
    ScheduledOrdersPanel* scheduledPanel_ = nullptr;
    CashSessionController* cash_ = nullptr;
    TableSelector* tables_ = nullptr;
    bool searchVisible_ = false;
    bool narrowChips_ = false;
    bool loaded_ = false;
    bool catalogueRead_ = false;  // the first load's products and customers are in
    std::unique_ptr<sql::ChangeSubscription> catalogueChanges_;
    QTimer* catalogueBatch_ = nullptr;
    // The search's refresh of the grid, a turn after the field's change.
    QTimer* searchRefresh_ = nullptr;
    QElapsedTimer lastCatalogueApply_;
    bool productsChanged_ = false;
    bool stockChanged_ = false;
    bool contactsChanged_ = false;
    bool scheduledChanged_ = false;
    bool reloadingProducts_ = false;
    bool readingStock_ = false;
    bool stockAgain_ = false;
    bool readingContacts_ = false;
    bool contactsAgain_ = false;
    int stockReads_ = 0;  // a worker's read lands only when no read began after it
    QStringList scannedFromServer_;  // stored, waiting for the catalogue's next load
    bool tablesViewOpen_ = false;
    bool tablesViewExpanded_ = false;
};

}  // namespace orvo
