// The statement of account of one contact, shown inside the contacts side
// panel: its documents as compact cards with what is left to pay, the
// "All" / "UNPAID" and date range filters, a summary of what was invoiced,
// paid and left (one figure per currency), and a menu that prints the
// statement or saves it as a PDF. Documents are read on a worker; a late
// answer, or one for a closed page, is dropped. UI thread.
#pragma once

#include "app/features/statements/services/statement_document.h"
#include "app/features/statements/services/statement_figures.h"
#include "app/models/contact.h"
#include "app/models/invoice.h"

#include <QDate>
#include <QFuture>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace orvo {

class OrderCardDelegate;
class OrdersListModel;
class OrdersListView;
class OrdersProxyModel;

// Where the page reads from; forContact() reads the signed-in user's file.
struct ContactStatementSources {
    std::function<QFuture<std::vector<Invoice>>()> loadInvoices;
    std::function<QFuture<QHash<qint64, QString>>()> loadStudentNames;
    [[nodiscard]] static ContactStatementSources forContact(const QString& contactId,
                                                            const QString& databasePath = {});
};

class ContactStatementPage : public QWidget {
    Q_OBJECT
public:
    using BackCallback = std::function<void()>;
    using InvoiceTapCallback = std::function<void(const Invoice& invoice, const std::vector<Invoice>& shown, int index)>;
    static constexpr int kIconOnlyWidth = 360;

    ContactStatementPage(Contact contact, InvoiceTapCallback onInvoiceTap, BackCallback onBack = {},
                         ContactStatementSources sources = {}, QWidget* parent = nullptr);
    ~ContactStatementPage() override;

    [[nodiscard]] const Contact& contact() const { return contact_; }
    [[nodiscard]] bool isLoading() const { return isLoading_; }
    [[nodiscard]] bool showUnpaidOnly() const { return filter_.unpaidOnly; }
    [[nodiscard]] std::optional<QDate> startDate() const { return filter_.startDate; }
    [[nodiscard]] std::optional<QDate> endDate() const { return filter_.endDate; }
    [[nodiscard]] const std::vector<Invoice>& invoices() const { return invoices_; }
    [[nodiscard]] const std::vector<Invoice>& filteredInvoices() const { return filtered_; }
    [[nodiscard]] const StatementTotals& totals() const { return totals_; }
    [[nodiscard]] const QHash<qint64, QString>& subscriptionStudentNames() const { return studentNames_; }
    // What printing or saving would be handed now.
    [[nodiscard]] StatementRequest statementRequest() const;

    void setShowUnpaidOnly(bool unpaidOnly);
    // Both dates or neither.
    void setDateRange(std::optional<QDate> start, std::optional<QDate> end);
    void clearDateRange();
    // Reads the documents again (pull to refresh); filters stay.
    void loadInvoices();
    void showDateRangeSelector();
    void printStatement();
    // `documentsFolder` empty: the user's documents folder.
    void saveStatementAsPdf(const QString& documentsFolder = {});

    [[nodiscard]] OrdersListView* listView() const { return list_; }
    [[nodiscard]] OrdersProxyModel* listModel() const { return proxy_; }

signals:
    // A load of the documents ended (with or without success).
    void invoicesLoaded();
    // A print or save finished; `error` is empty on success.
    void statementFinished(const QString& error);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadSubscriptionStudentNames();
    void calculateTotals();
    void refreshView();
    void refreshChips();
    void refreshSummary();
    QWidget* buildEmbeddedHeader();
    QWidget* buildSummaryCard();
    QWidget* buildFilters();
    QWidget* buildBody();
    QToolButton* buildSimpleFilterChip(const QString& text, char16_t icon);

    Contact contact_;
    InvoiceTapCallback onInvoiceTap_;
    BackCallback onBack_;
    ContactStatementSources sources_;

    std::vector<Invoice> invoices_;
    std::vector<Invoice> filtered_;
    bool isLoading_ = true;
    StatementFilter filter_;
    StatementTotals totals_;
    QSet<qint64> purchaseCreditNotes_;
    QHash<qint64, QString> studentNames_;
    int loadGeneration_ = 0;

    QToolButton* back_ = nullptr;
    QToolButton* print_ = nullptr;
    QFrame* summary_ = nullptr;
    QLabel* totalValue_ = nullptr;
    QLabel* paidValue_ = nullptr;
    QLabel* balanceValue_ = nullptr;
    QWidget* owesNote_ = nullptr;
    QWidget* filterBar_ = nullptr;
    QToolButton* allChip_ = nullptr;
    QToolButton* unpaidChip_ = nullptr;
    QToolButton* dateChip_ = nullptr;
    QFrame* rangeChip_ = nullptr;
    QToolButton* rangeText_ = nullptr;
    QToolButton* rangeClose_ = nullptr;
    QLabel* count_ = nullptr;
    QStackedWidget* body_ = nullptr;
    OrdersListModel* model_ = nullptr;
    OrdersProxyModel* proxy_ = nullptr;
    OrderCardDelegate* delegate_ = nullptr;
    OrdersListView* list_ = nullptr;
};

}  // namespace orvo
