// The list of the business's sales-side documents (logical page "sales",
// and the orders of one contact): type tabs with the returns card, search,
// the filter popup, cards or table over one filtering proxy, customer or
// session groups, multi-select with bulk actions, and the actions on one
// document through SalesOrderActions. Its owner hands it the documents and
// refills them after each write (onRefresh). UI thread; reads and writes
// the business file it is given.
#pragma once

#include "app/features/sales_orders/services/order_list_filter.h"
#include "app/features/sales_orders/services/sales_order_offers.h"
#include "app/utils/required.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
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
class ReturnsDropdownCard;
struct OrderCardState;

struct SalesOrdersPageOptions {
    std::vector<Invoice> invoices;
    // The owner reloads its documents and calls setInvoices.
    std::function<void()> onRefresh;
    // "Edit" on an open quotation, here and on its details: required.
    Required<void(const Invoice&)> onEditQuotation;
    std::function<bool()> isEcommerceEnabled;
    QHash<qint64, QString> studentNames;  // subscription id -> student name
};

// A question the page asks before a write.
struct ConfirmRequest {
    QString title;
    QString message;
    QString yesText;
    QColor yesColor;
};

// A message at the foot of the screen.
struct PageMessage {
    QString text;
    QColor color;
};

class SalesOrdersPage : public QWidget {
    Q_OBJECT
public:
    using Confirmer = std::function<bool(const ConfirmRequest&)>;
    using ReasonAsker = std::function<std::optional<QString>(qint64 quotationId)>;
    using PaymentAsker = std::function<void(const Invoice&, std::function<void(double, const QString&)> add)>;

    SalesOrdersPage(AppDatabase& db, SalesOrdersPageOptions options, QWidget* parent = nullptr);
    ~SalesOrdersPage() override;

    // The owner's rebuild; a list of another length goes back to 100 rows.
    void setInvoices(std::vector<Invoice> invoices);

    // View state.
    void selectTab(std::optional<OrderType> type);
    void setSearchVisible(bool visible);
    void setSearchText(const QString& text);
    void setPaymentStatus(std::optional<PaymentStatus> status);
    void setDeliveryStatus(std::optional<DeliveryStatus> status);
    void setSortBy(const QString& key);
    void setSortAscending(bool ascending);
    void setGroupByCustomer(bool on);
    void setGroupBySession(bool on);
    void setTableView(bool table);
    void showFilterPopup();
    void closeFilterPopup();

    // Selection.
    void enterMultiSelectMode(std::optional<qint64> id = std::nullopt);
    void exitMultiSelectMode();
    void toggleOrderSelection(qint64 id);
    void selectAllVisible();
    void deselectAll();
    [[nodiscard]] bool isMultiSelectMode() const { return multiSelect_; }
    [[nodiscard]] const QSet<qint64>& selectedIds() const { return selected_; }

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
    // One entry of the print sheet.
    void printEntry(const Invoice& invoice, PrintAction action);
    void bulkMarkAsPaid();
    void bulkConfirmQuotations();
    void bulkCancelQuotations();

    // Seams for tests: the questions the page asks.
    void setConfirmer(Confirmer confirmer) { confirmer_ = std::move(confirmer); }
    void setReasonAsker(ReasonAsker asker) { reasonAsker_ = std::move(asker); }
    void setPaymentAsker(PaymentAsker asker) { paymentAsker_ = std::move(asker); }

    // What the page shows.
    [[nodiscard]] OrdersProxyModel* proxy() const { return proxy_; }
    [[nodiscard]] OrdersListView* listView() const { return list_; }
    [[nodiscard]] OrdersTableView* tableView() const { return table_; }
    [[nodiscard]] OrderCardDelegate* cardDelegate() const { return delegate_; }
    [[nodiscard]] ReturnsDropdownCard* returnsCard() const { return returns_; }
    [[nodiscard]] OrdersFilterPopup* filterPopup() const;
    [[nodiscard]] QToolButton* filterButton() const { return filterButton_; }
    [[nodiscard]] QWidget* detailsPage() const { return details_; }
    [[nodiscard]] std::optional<OrderType> selectedTab() const { return query_.orderType; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString selectionChipText() const;
    [[nodiscard]] bool showsLoadMoreRow() const;
    [[nodiscard]] bool showsEmptyState() const;
    [[nodiscard]] QString emptyStateTitle() const;
    // "long", "short" or "compact".
    [[nodiscard]] QString tabForm() const { return tabForm_; }
    [[nodiscard]] QStringList bulkButtonNames() const;  // enabled ones end with "+"
    [[nodiscard]] const std::vector<PageMessage>& messages() const { return messages_; }
    [[nodiscard]] QList<qint64> confirmingIds() const { return confirming_.values(); }
    [[nodiscard]] bool isEnglish() const;
    [[nodiscard]] OrderCardState cardState(const Invoice& invoice) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildTabRow();
    QWidget* buildBody();
    void rebuildTabs();
    void rebuildHeader();
    void rebuildBulkButtons();
    void applyQuery();
    void applyGrouping();
    void refreshView();
    void openDetails(const Invoice& invoice);
    void closeDetails();
    void onCardButton(int row, int button);
    void onTableEntry(int row, const QString& value);
    [[nodiscard]] const Invoice* rowInvoice(int row) const;
    [[nodiscard]] std::vector<Invoice> filteredInvoices() const;
    [[nodiscard]] bool ask(const ConfirmRequest& request);
    void message(const QString& text, const QColor& color);
    void refresh();
    [[nodiscard]] QString t(const char* english, const char* arabic) const;
    // Runs `action` unless one is already running on the document.
    bool guarded(qint64 id, const std::function<void()>& action);

    AppDatabase& db_;
    SalesOrdersPageOptions options_;
    OrderListQuery query_;
    bool searchVisible_ = false;
    bool groupByCustomer_ = false;
    bool groupBySession_ = false;
    bool tableView_ = false;
    bool multiSelect_ = false;
    bool bulkRunning_ = false;
    QSet<qint64> selected_;
    QSet<qint64> confirming_;
    QSet<qint64> busy_;
    QString tabForm_ = QStringLiteral("long");
    std::vector<PageMessage> messages_;
    Confirmer confirmer_;
    ReasonAsker reasonAsker_;
    PaymentAsker paymentAsker_;

    OrdersListModel* model_ = nullptr;
    OrdersProxyModel* proxy_ = nullptr;
    OrderCardDelegate* delegate_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* main_ = nullptr;
    QPointer<QWidget> details_;
    QLabel* title_ = nullptr;
    QToolButton* selectionChip_ = nullptr;
    QToolButton* selectAll_ = nullptr;
    QToolButton* groupChip_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* searchToggle_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QToolButton* cardToggle_ = nullptr;
    QToolButton* tableToggle_ = nullptr;
    QWidget* tabRow_ = nullptr;
    QHBoxLayout* tabs_ = nullptr;
    QHBoxLayout* bulk_ = nullptr;
    ReturnsDropdownCard* returns_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QWidget* cardsPane_ = nullptr;
    OrdersListView* list_ = nullptr;
    QLabel* loadMore_ = nullptr;
    OrdersTableView* table_ = nullptr;
    QPointer<QWidget> popup_;
};

}  // namespace orvo
