// The checkout dialog of the till: the receipt of the active cart tab as it
// will print, under the number the sale will most likely get (the stored
// number is taken when the sale is written), with the customer, note and
// order discount set on the tab in place, and Complete. UI thread; shown by
// TillCheckout, deletes itself when closed.
#pragma once

#include "app/features/pos/services/cart_tabs.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;

namespace orvo {

class CheckoutDialog : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> selectCustomer;
        std::function<void()> editNote;
        std::function<void()> editDiscount;
        std::function<void()> complete;
    };

    CheckoutDialog(CartTab tab, QString orderNumber, QDateTime orderTime, Actions actions, QWidget* parent = nullptr);

    [[nodiscard]] const QString& orderNumber() const { return orderNumber_; }
    [[nodiscard]] const QDateTime& orderTime() const { return orderTime_; }
    // The receipt text as previewed.
    [[nodiscard]] QString receiptText() const;
    void setActions(Actions actions) { actions_ = std::move(actions); }
    // Redraws after the tab changed.
    void refresh();

private:
    CartTab tab_;
    QString orderNumber_;
    QDateTime orderTime_;
    Actions actions_;
    QLabel* chips_ = nullptr;
    QPlainTextEdit* receipt_ = nullptr;
};

}  // namespace orvo
