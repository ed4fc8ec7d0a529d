// The checkout dialog of the till: the receipt of the active cart tab as it
// will print (ReceiptPreview, at the size the chip chooses), under the
// number the sale will most likely get (the stored number is taken when the
// sale is written and printed on the receipt of Print & Complete), with the
// customer, note, order discount and schedule set on the tab in place, the
// send-to-kitchen switch (only with the kitchen display on), the
// "Track as non-received" tick of a purchase order, and the actions
// Complete (Confirm when scheduling), Print & Complete, Print and Preview.
// A scheduled order needs a customer: until one is set Confirm and
// Print & Complete are off and the customer chip asks for one.
// UI thread; shown by TillCheckout, deletes itself when closed.
#pragma once

#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/receipt.h"
#include "app/features/pos/services/stored_receipt.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvo {

class CheckoutDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        ReceiptIdentity identity;
        bool kitchenDisplayEnabled = false;
        bool tablesEnabled = false;  // decides whether an order without a table goes to the kitchen
        bool scheduling = false;  // confirms the order for its time instead of completing it
        std::optional<QString> tableName;
    };
    struct Actions {
        std::function<void()> selectCustomer;
        std::function<void()> clearCustomer;
        std::function<void()> editNote;
        std::function<void()> editDiscount;
        std::function<void()> editSchedule;
        std::function<void()> toggleKitchen;
        // Complete, or Print & Complete with `print`; the dialog is closed.
        std::function<void(bool print, bool trackAsNonReceived)> complete;
        // Print (`preview` false) or the PDF preview; the dialog stays open.
        std::function<void(const Receipt& receipt, bool preview)> print;
    };

    CheckoutDialog(CartTab tab, QString orderNumber, QDateTime orderTime, Options options, Actions actions,
                   QWidget* parent = nullptr);

    [[nodiscard]] const QString& orderNumber() const { return orderNumber_; }
    [[nodiscard]] const QDateTime& orderTime() const { return orderTime_; }
    [[nodiscard]] bool isScheduling() const { return options_.scheduling; }
    // The receipt as previewed and printed now, numbered `number`.
    [[nodiscard]] Receipt receipt(const QString& number) const;
    [[nodiscard]] Receipt receipt() const { return receipt(orderNumber_); }
    [[nodiscard]] ReceiptSize receiptSize() const { return size_; }
    // medium -> minimal -> large -> medium.
    void cycleReceiptSize();
    [[nodiscard]] bool trackAsNonReceived() const { return nonReceived_; }
    // Scheduling without a customer.
    [[nodiscard]] bool customerRequired() const;
    void setActions(Actions actions) { actions_ = std::move(actions); }
    // Redraws after the tab changed.
    void refresh();

private:
    void buildHeader(QVBoxLayout* column);
    void buildSideColumn(QWidget* side);
    void buildFooter(QVBoxLayout* column);
    [[nodiscard]] QPushButton* sideButton(QWidget* parent, const char* name, char16_t icon, const QString& tip,
                                          bool primary = false);
    void run(const std::function<void()>& action) const;
    void finish(bool print);
    void refreshChips();

    CartTab tab_;
    QString orderNumber_;
    QDateTime orderTime_;
    Options options_;
    Actions actions_;
    ReceiptSize size_ = ReceiptSize::medium;
    bool nonReceived_ = false;
    QLabel* title_ = nullptr;
    QPushButton* sizeChip_ = nullptr;
    QScrollArea* preview_ = nullptr;
    QPushButton* complete_ = nullptr;
    QPushButton* printComplete_ = nullptr;
    QPushButton* kitchen_ = nullptr;
    QPushButton* scheduleButton_ = nullptr;
    QPushButton* discountButton_ = nullptr;
    QPushButton* noteButton_ = nullptr;
    QCheckBox* nonReceivedBox_ = nullptr;
    QPushButton* customerChip_ = nullptr;
    QPushButton* customerClear_ = nullptr;
    QLabel* customerBadge_ = nullptr;
    QPushButton* scheduleChip_ = nullptr;
    QPushButton* discountChip_ = nullptr;
};

}  // namespace orvo
