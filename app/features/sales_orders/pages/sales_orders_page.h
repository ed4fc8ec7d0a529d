// The list of the business's sales-side documents (logical page "sales",
// and the orders of one contact): type tabs with the returns card, search,
// the filter popup, cards or table over one filtering proxy, customer or
// session groups, multi-select with bulk actions, and the actions on one
// document through SalesOrderActions. Its owner hands it the documents and
// refills them after each write (onRefresh). UI thread; reads and writes
// the business file it is given.
#pragma once

#include "app/widgets/document_list/order_list_page.h"
#include "app/features/documents/services/order_balance.h"
#include "app/features/sales_orders/services/sales_order_offers.h"
#include "app/utils/required.h"

#include <QHash>
#include <QSet>

class QMenu;

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

class ReturnsDropdownCard;

struct SalesOrdersPageOptions {
    std::vector<Invoice> invoices;
    // The owner reloads its documents and calls setInvoices.
    std::function<void()> onRefresh;
    // "Edit" on an open quotation, here and on its details: required.
    Required<void(const Invoice&)> onEditQuotation;
    // A document's details: the documents feature's page.
    Required<MakeDocumentDetails> makeDocumentDetails;
    std::function<bool()> isEcommerceEnabled;
    QHash<qint64, QString> studentNames;  // subscription id -> student name
    // Documents held back from the server (a return over what is left there).
    QSet<qint64> heldDocuments;
    // One contact's documents: "All" lists its purchases too.
    bool allTabEveryKind = false;
};

using ConfirmRequest = OrderQuestion;
using PageMessage = OrderMessage;

class SalesOrdersPage : public OrderListPage {
    Q_OBJECT
public:
    using ReasonAsker = std::function<std::optional<QString>(const QString& quotationNumber)>;
    using PaymentAsker = std::function<void(const Invoice&, std::function<void(double, const QString&)> add)>;
    // Read again with the documents by the owner.
    void setHeldDocuments(QSet<qint64> held);

    SalesOrdersPage(AppDatabase& db, SalesOrdersPageOptions options, QWidget* parent = nullptr);

    // View state.
    void selectTab(std::optional<OrderType> type);
    void setDeliveryStatus(std::optional<DeliveryStatus> status);
    void setGroupByCustomer(bool on);
    void setGroupBySession(bool on);

    // Actions on one document.
    void markDeliveryOrderAsPaid(const Invoice& invoice);
    void showPartialPaymentDialog(const Invoice& invoice);
    void addPartialPaymentToOrder(const Invoice& invoice, const QString& method, double amount);
    void markDeliveryOrderAsPacked(const Invoice& invoice);
    void markDeliveryOrderAsDelivered(const Invoice& invoice);
    void runConfirm(const Invoice& invoice);  // the Confirm button: quotation or delivery step
    void confirmQuotation(const Invoice& invoice);
    void cancelQuotation(const Invoice& invoice);
    void editQuotation(const Invoice& invoice);
    void navigateToSalesOrder(qint64 id);
    void showPrintMenu(const Invoice& invoice);
    // The print sheet: its heading, then the entries with their icons; deletes itself when closed.
    [[nodiscard]] QMenu* buildPrintMenu(const Invoice& invoice);
    // One entry of the print sheet.
    void printEntry(const Invoice& invoice, PrintAction action);
    void bulkMarkAsPaid();
    void bulkConfirmQuotations();
    void bulkCancelQuotations();

    // Seams for tests: the questions the page asks.
    void setReasonAsker(ReasonAsker asker) { reasonAsker_ = std::move(asker); }
    void setPaymentAsker(PaymentAsker asker) { paymentAsker_ = std::move(asker); }

    [[nodiscard]] ReturnsDropdownCard* returnsCard() const { return returns_; }
    [[nodiscard]] std::optional<OrderType> selectedTab() const { return query_.orderType; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString emptyStateTitle() const;
    // "long", "short" or "compact".
    [[nodiscard]] QString tabForm() const { return tabForm_; }
    [[nodiscard]] QList<qint64> confirmingIds() const { return confirming_.values(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The steps of printEntry.
    [[nodiscard]] std::function<void(const QString&, const QColor&)> printNotice();
    void printReceiptEntry(const Invoice& invoice, const QVariantMap& settings);
    void printA4Entry(const Invoice& invoice, const QVariantMap& settings, bool save);
    void printLabelEntry(const Invoice& invoice, const QVariantMap& settings, bool save);
    [[nodiscard]] QString headerTitle() const override { return titleText(); }
    void addHeaderExtras(QWidget* header, QHBoxLayout* row) override;
    void rebuildHeaderExtras() override;
    QWidget* buildTabRow() override;
    void rebuildTabs() override;
    QWidget* buildEmptyState(QWidget* parent) override;
    void showEmptyState() override;
    QWidget* buildLoadMoreRow(QWidget* parent) override;
    void connectCardsExtras() override;
    [[nodiscard]] OrdersTableCallbacks tableOffers(const Invoice& invoice) const override;
    void fillCardState(OrderCardState& state, const Invoice& invoice) const override;
    void fillFilter(OrdersFilterChoices& choices, OrdersFilterCallbacks& callbacks) override;
    void addBulkButtons() override;
    void onCardButton(int row, int button) override;
    void onTableEntry(int row, const QString& value) override;
    void openDetails(const Invoice& invoice) override;
    void closeDetails() override;
    void viewChanged() override { applyGrouping(); }
    // The shop switch is read again with every reload: the Delivery tab follows it.
    void invoicesChanged() override;
    [[nodiscard]] bool ecommerceOn() const;
    void applyGrouping();
    [[nodiscard]] const Invoice* rowInvoice(int row) const;

    // What returns credited, per original: an order they settled offers no payment.
    void readReturnCredits();

    SalesOrdersPageOptions options_;
    OrderBalance::CreditByOriginal returnCredits_;
    bool groupByCustomer_ = false;
    bool groupBySession_ = false;
    bool bulkRunning_ = false;
    bool deliveryTabShown_ = false;
    QSet<qint64> confirming_;
    QString tabForm_ = QStringLiteral("long");
    ReasonAsker reasonAsker_;
    PaymentAsker paymentAsker_;

    QToolButton* groupChip_ = nullptr;
    ReturnsDropdownCard* returns_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* loadMoreText_ = nullptr;
};

}  // namespace orvo
