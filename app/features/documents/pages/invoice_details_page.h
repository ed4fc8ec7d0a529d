// One stored document shown whole: its type and number, date, customer,
// lines, the amount summary recomputed from the lines with the document's
// own stored tax figures, payments, the returns made against it, the
// subscription behind a subscription order, and the actions to step through
// the calling list, to return it and to print it. Shows the
// document it was given and never reloads it. Embedded in a list page or on
// a route of its own ("/invoice_details"). UI thread; reads the business
// file it is given for the linked returns.
#pragma once

#include "app/models/document_figures.h"
#include "app/models/invoice.h"
#include "app/widgets/document_list/document_details_options.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;
struct SalesOrderPrintOptions;

// The amount summary's figures, in the document's currency, rounded as stored.
struct InvoiceFigures {
    double subtotalBeforeDiscount = 0.0;
    double itemDiscount = 0.0;
    double subtotalAfterItemDiscount = 0.0;
    double orderDiscount = 0.0;
    double subtotalAfterDiscount = 0.0;
    double tax = 0.0;
    double finalTotal = 0.0;
    std::vector<DocumentLineFigures> lines;  // one per document line

    [[nodiscard]] static InvoiceFigures of(const Invoice& invoice);
};

class InvoiceDetailsPage : public QWidget {
    Q_OBJECT
public:
    InvoiceDetailsPage(AppDatabase& db, InvoiceDetailsOptions options, QWidget* parent = nullptr);

    [[nodiscard]] const Invoice& currentInvoice() const { return current_; }
    [[nodiscard]] int currentIndex() const { return index_; }
    [[nodiscard]] bool hasPrevious() const;
    [[nodiscard]] bool hasNext() const;
    void goToPrevious();
    void goToNext();
    // Opens the return dialog; closes the page when a return was created.
    void openReturnDialog();
    // Hands an open quotation to the till for editing, then closes.
    void editQuotation();
    // Asks first, then confirms.
    void confirmQuotation();
    // The confirmation itself: a sales order made and the page closed, or
    // the service's refusal shown with the page kept. True when confirmed.
    bool confirmQuotationNow();
    // Prints the stored document as a receipt, or as the A4 sales document
    // after asking for the print options; each says how it went.
    void printReceipt();
    void printA4SalesOrder();
    [[nodiscard]] QToolButton* printButton() const { return printButton_; }
    [[nodiscard]] QToolButton* editQuotationButton() const { return editButton_; }
    [[nodiscard]] QToolButton* confirmQuotationButton() const { return confirmButton_; }

    // What the page shows, for its tests.
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString positionText() const;  // empty without a chip
    [[nodiscard]] QStringList lineRowTexts(int row) const;
    [[nodiscard]] QString discountHeader() const { return discountHeader_; }
    [[nodiscard]] QString orderDiscountNote() const { return orderDiscountNote_; }
    // Label -> amount text of the summary and payment rows, in order.
    [[nodiscard]] const std::vector<std::pair<QString, QString>>& summaryRows() const { return summaryRows_; }
    [[nodiscard]] QStringList linkedReturnTexts() const { return linkedReturns_; }
    [[nodiscard]] QString bannerText() const { return banner_; }
    // Label -> value of the delivery rows shown, in order.
    [[nodiscard]] const std::vector<std::pair<QString, QString>>& deliveryRows() const { return deliveryRows_; }
    [[nodiscard]] QToolButton* returnButton() const { return returnButton_; }
    // "Scheduled <dd>/<MON> <HH:mm>" and its tooltip; empty without a scheduled date.
    [[nodiscard]] QString scheduledText() const { return scheduled_; }
    [[nodiscard]] QString scheduledToolTip() const { return scheduledTip_; }
    // The subscription boxes' lines ("Related Student", name, "Subscription
    // Plan", plan), empty without a subscription.
    [[nodiscard]] QStringList subscriptionTexts() const { return subscriptionTexts_; }

signals:
    // A route of its own ends: true after a return was created.
    void finished(bool changed);
    // A print ("receipt" or "a4") came back: handed over, or cancelled in the
    // print dialog or failed (false). Not for a page closed meanwhile.
    void printFinished(const QString& kind, bool handedOver);

private:
    [[nodiscard]] QString money(double amount) const;
    void rebuild();
    QWidget* buildAppBar();
    QWidget* buildOrderHeader();
    QWidget* buildDateColumn();
    QWidget* buildScheduledIndicator(QWidget* parent);
    QWidget* buildSubscriptionStrip();
    QToolButton* buildPrintButton(QWidget* bar);
    void printA4With(const Invoice& invoice, const SalesOrderPrintOptions& options);
    QWidget* buildOriginalBanner();
    // A return the sync held back (over what is still refundable on the server); none when it is not held.
    QWidget* buildSyncHold();
    QWidget* buildLinkedReturns();
    QWidget* buildCustomerSection();
    QGridLayout* buildDeliveryRows(QWidget* section);
    QWidget* buildLineTable();
    QWidget* buildTotals();
    QWidget* buildPaymentInfo(QWidget* parent);
    QWidget* sectionHeader(const QString& title, char16_t icon);
    void addTotalRow(QVBoxLayout* layout, const QString& label, const QString& amount, const QColor& color,
                     bool bold);
    void close(bool changed);
    [[nodiscard]] QColor accent() const;

    AppDatabase& db_;
    InvoiceDetailsOptions options_;
    Invoice current_;
    int index_ = 0;

    QVBoxLayout* root_ = nullptr;
    QWidget* content_ = nullptr;
    QToolButton* returnButton_ = nullptr;
    QToolButton* editButton_ = nullptr;
    QToolButton* confirmButton_ = nullptr;
    QToolButton* printButton_ = nullptr;
    QLabel* title_ = nullptr;
    QString position_;
    std::vector<QStringList> lineRows_;
    QString discountHeader_;
    QString orderDiscountNote_;
    std::vector<std::pair<QString, QString>> summaryRows_;
    QStringList linkedReturns_;
    QString banner_;
    std::vector<std::pair<QString, QString>> deliveryRows_;
    QString scheduled_;
    QString scheduledTip_;
    QStringList subscriptionTexts_;
};

}  // namespace orvo
