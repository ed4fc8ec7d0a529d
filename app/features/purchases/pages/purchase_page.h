// The list of the business's purchase documents (logical page "purchase"):
// the Purchase Orders and Purchase Returns tabs, search, the payment filter
// and sort in the shared filter popup, cards offered 40 at first and 20 more
// per step or the whole list as a table, a document's details over the list,
// multi-select with bulk payment and receipt, the actions on one document
// through PurchaseOrderActions, and a new purchase order from a chosen vendor. Its owner hands it the documents
// and refills them after each write (onRefresh). UI thread; reads and writes
// the business file it is given.
#pragma once

#include "app/widgets/document_list/order_list_page.h"
#include "app/models/contact.h"

#include <functional>
#include <vector>

class QDialog;

namespace orvo {

struct PurchasePageOptions {
    std::vector<Invoice> invoices;
    // The owner reloads its documents and calls setInvoices.
    std::function<void()> onRefresh;
    // "New Purchase Order" with its chosen vendor; without it the page offers none.
    std::function<void(const Contact&)> onStartPurchaseOrder;
    // A document's details: the documents feature's page.
    Required<MakeDocumentDetails> makeDocumentDetails;
};

using PurchaseQuestion = OrderQuestion;
using PurchaseMessage = OrderMessage;

class PurchasePage : public OrderListPage {
    Q_OBJECT
public:
    static constexpr int kFirstCards = 40;
    static constexpr int kMoreCards = 20;
    static constexpr int kLoadMoreDelayMs = 50;

    // Runs a modal dialog the page made and answers its result (exec by default).
    using DialogRunner = std::function<int(QDialog&)>;

    PurchasePage(AppDatabase& db, PurchasePageOptions options, QWidget* parent = nullptr);

    void selectTab(OrderType type);
    void openDetails(const Invoice& invoice) override;

    // Actions.
    void markPurchaseOrderAsPaid(const Invoice& invoice);
    void showPartialPaymentDialog(const Invoice& invoice);
    void addPartialPaymentToOrder(const Invoice& invoice, const QString& method, double amount);
    void showReceiveProductsDialog(const Invoice& invoice);
    void bulkMarkAsPaid();
    void bulkReceiveProducts();
    // "New Purchase Order": asks for the vendor, then hands the order on.
    void startPurchaseOrder();

    // Seam for tests: the dialogs the page shows.
    void setDialogRunner(DialogRunner runner) { dialogRunner_ = std::move(runner); }

    [[nodiscard]] QToolButton* newOrderButton() const { return newOrder_; }
    // The position the open details were given; -1 when the document is not listed.
    [[nodiscard]] int detailsIndex() const { return detailsIndex_; }
    [[nodiscard]] OrderType selectedTab() const { return *query_.orderType; }
    [[nodiscard]] QString emptyStateText() const;

private:
    [[nodiscard]] QString headerTitle() const override;
    void addHeaderExtras(QWidget* header, QHBoxLayout* row) override;
    QWidget* buildTabRow() override;
    void rebuildTabs() override;
    QWidget* buildEmptyState(QWidget* parent) override;
    void showEmptyState() override;
    QWidget* buildLoadMoreRow(QWidget* parent) override;
    [[nodiscard]] OrdersTableCallbacks tableOffers(const Invoice& invoice) const override;
    void fillCardState(OrderCardState& state, const Invoice& invoice) const override;
    void addBulkButtons() override;
    void onCardButton(int row, int button) override;
    void onTableEntry(int row, const QString& value) override;
    void closeDetails() override;
    void invoicesChanged() override;
    void showDetails();
    int runDialog(QDialog& dialog);

    PurchasePageOptions options_;
    DialogRunner dialogRunner_;
    std::optional<Invoice> selectedInvoice_;
    int detailsIndex_ = -1;
    QToolButton* newOrder_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
};

}  // namespace orvo
