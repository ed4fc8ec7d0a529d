// Confirms the completion of a scheduled order with the payment method
// chosen for it. Its answer is true when the cashier confirmed. UI thread;
// deletes itself when opened with showScheduledOrderCompleteDialog.
#pragma once

#include "app/models/order_type.h"

#include <QDialog>
#include <QString>

#include <functional>

namespace orvo {

class ScheduledOrderCompleteDialog : public QDialog {
    Q_OBJECT
public:
    ScheduledOrderCompleteDialog(const QString& title, OrderType type, const QString& paymentMethod,
                                 QWidget* parent = nullptr);

    [[nodiscard]] bool result() const { return confirmed_; }
    void confirm();
    // The question and what completing does, as shown.
    [[nodiscard]] QString text() const { return text_; }

private:
    QString text_;
    bool confirmed_ = false;
};

ScheduledOrderCompleteDialog* showScheduledOrderCompleteDialog(QWidget* context, const QString& title, OrderType type,
                                                               const QString& paymentMethod,
                                                               std::function<void(bool)> onResult);

}  // namespace orvo
