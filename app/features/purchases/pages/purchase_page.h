// The list of the business's purchase documents (logical page "purchase"):
// the Purchase Orders and Purchase Returns tabs, search, the payment filter
// and sort in the shared filter popup, cards offered 40 at first and 20 more
// per step or the whole list as a table, a document's details over the list,
// multi-select with bulk payment and receipt, the actions on one document
// through PurchaseOrderActions, and a new purchase order from a chosen vendor. Its owner hands it the documents
// and refills them after each write (onRefresh). UI thread; reads and writes
// the business file it is given.
#pragma once

#include "app/features/sales_orders/services/order_list_filter.h"
#include "app/models/contact.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QStackedWidget;
class QToolButton;

namespace orvo {

class AppDatabase;
class OrderCardDelegate;
class OrdersFilterPopup;
class OrdersListModel;
class OrdersListView;
class OrdersProxyModel;
class OrdersTableView;
struct OrderCardState;

struct PurchasePageOptions {
    std::vector<Invoice> invoices;
    // The owner reloads its documents and calls setInvoices.
    std::function<void()> onRefresh;
    // "New Purchase Order" with its chosen vendor; without it the page offers none.
    std::function<void(const Contact&)> onStartPurchaseOrder;
};

// A question the page asks before a write.
struct PurchaseQuestion {
    QString title;
    QString message;
    QString yesText;
    QColor yesColor;
};

// A message at the foot of the screen.
struct PurchaseMessage {
    QString text;
    QColor color;
};

class PurchasePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstCards = 40;
    static constexpr int kMoreCards = 20;
    static constexpr int kLoadMoreDelayMs = 50;

    using Confirmer = std::function<bool(const PurchaseQuestion&)>;
    // Runs a modal dialog the page made and answers its result (exec by default).
    using DialogRunner = std::function<int(QDialog&)>;

    PurchasePage(AppDatabase& db, PurchasePageOptions options, QWidget* parent = nullptr);
    ~PurchasePage() override;

    // The owner's rebuild: tab, search, filter, paging, selection and open
    // details stay; the details take the new list.
    void setInvoices(std::vector<Invoice> invoices);

    // View state.
    void selectTab(OrderType type);
    void setSearchVisible(bool visible);
    void setSearchText(const QString& text);
    void setPaymentStatus(std::optional<PaymentStatus> status);
    void setSortBy(const QString& key);
    void setSortAscending(bool ascending);
    void setTableView(bool table);
    void showFilterPopup();
    void closeFilterPopup();
    void openDetails(const Invoice& invoice);

    // Selection.
    void enterMultiSelectMode(std::optional<qint64> id = std::nullopt);
    void exitMultiSelectMode();
    void toggleOrderSelection(qint64 id);
    void selectAllVisible();
    void deselectAll();
    [[nodiscard]] bool isMultiSelectMode() const { return multiSelect_; }
    [[nodiscard]] const QSet<qint64>& selectedIds() const { return selected_; }

    // Actions.
    void markPurchaseOrderAsPaid(const Invoice& invoice);
    void showPartialPaymentDialog(const Invoice& invoice);
    void addPartialPaymentToOrder(const Invoice& invoice, const QString& method, double amount);
    void showReceiveProductsDialog(const Invoice& invoice);
    void bulkMarkAsPaid();
    void bulkReceiveProducts();
    // "New Purchase Order": asks for the vendor, then hands the order on.
    void startPurchaseOrder();

    // Seams for tests: the questions and dialogs the page shows.
    void setConfirmer(Confirmer confirmer) { confirmer_ = std::move(confirmer); }
    void setDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }

    // What the page shows.
    [[nodiscard]] OrdersProxyModel* proxy() const { return cards_; }
    [[nodiscard]] OrdersProxyModel* tableProxy() const { return tableRows_; }
    [[nodiscard]] OrdersListView* listView() const { return list_; }
    [[nodiscard]] OrdersTableView* tableView() const { return table_; }
    [[nodiscard]] OrderCardDelegate* cardDelegate() const { return delegate_; }
    [[nodiscard]] OrdersFilterPopup* filterPopup() const;
    [[nodiscard]] QToolButton* filterButton() const { return filterButton_; }
    [[nodiscard]] QToolButton* newOrderButton() const { return newOrder_; }
    [[nodiscard]] QWidget* detailsPage() const { return details_; }
    // The position the open details were given; -1 when the document is not listed.
    [[nodiscard]] int detailsIndex() const { return detailsIndex_; }
    [[nodiscard]] OrderType selectedTab() const { return *query_.orderType; }
    [[nodiscard]] QString selectionChipText() const;
    [[nodiscard]] QString selectAllText() const;
    [[nodiscard]] bool showsLoadMoreRow() const;
    [[nodiscard]] bool showsEmptyState() const;
    [[nodiscard]] QString emptyStateText() const;
    [[nodiscard]] QStringList bulkButtonNames() const;  // enabled ones end with "+"
    [[nodiscard]] const std::vector<PurchaseMessage>& messages() const { return messages_; }
    [[nodiscard]] bool isEnglish() const;
    [[nodiscard]] OrderCardState cardState(const Invoice& invoice) const;
    // Every document the filters keep, in display order.
    [[nodiscard]] std::vector<Invoice> filteredInvoices() const;

private:
    QWidget* buildHeader();
    QWidget* buildTabRow();
    QWidget* buildBody();
    QWidget* buildCards();
    void connectCards();
    void rebuildTabs();
    void rebuildHeader();
    void rebuildBulkButtons();
    void applyQuery();
    void refreshView();
    void showDetails();
    void closeDetails();
    void onCardButton(int row, int button);
    void onTableEntry(int row, const QString& value);
    [[nodiscard]] bool ask(const PurchaseQuestion& question);
    int runDialog(QDialog& dialog);
    void message(const QString& text, const QColor& color);
    void refresh();
    [[nodiscard]] QString t(const char* english, const char* arabic) const;
    // Runs `action` unless an action already runs on one of the documents.
    bool guarded(const QList<qint64>& ids, const std::function<void()>& action);

    AppDatabase& db_;
    PurchasePageOptions options_;
    OrderListQuery query_;
    bool searchVisible_ = false;
    bool tableView_ = false;
    bool tableStale_ = true;
    bool multiSelect_ = false;
    QSet<qint64> selected_;
    QSet<qint64> busy_;
    std::vector<PurchaseMessage> messages_;
    Confirmer confirmer_;
    DialogRunner dialogRunner_;
    std::optional<Invoice> selectedInvoice_;
    int detailsIndex_ = -1;

    OrdersListModel* model_ = nullptr;
    OrdersProxyModel* cards_ = nullptr;
    OrdersProxyModel* tableRows_ = nullptr;
    OrderCardDelegate* delegate_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* main_ = nullptr;
    QPointer<QWidget> details_;
    QToolButton* selectionChip_ = nullptr;
    QToolButton* selectAll_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* searchToggle_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QToolButton* newOrder_ = nullptr;
    QToolButton* cardToggle_ = nullptr;
    QToolButton* tableToggle_ = nullptr;
    QWidget* tabRow_ = nullptr;
    QHBoxLayout* tabs_ = nullptr;
    QHBoxLayout* bulk_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* cardsPane_ = nullptr;
    OrdersListView* list_ = nullptr;
    QWidget* loadMore_ = nullptr;
    OrdersTableView* table_ = nullptr;
    QPointer<QWidget> popup_;
};

}  // namespace orvo
