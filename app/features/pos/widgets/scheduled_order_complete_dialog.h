// Confirms the completion of a scheduled order with the payment method
// chosen for it: cancelled, completed, or completed with its receipt printed.
// UI thread; deletes itself when opened with showScheduledOrderCompleteDialog.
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

    enum class Answer { cancelled, complete, printAndComplete };

    [[nodiscard]] Answer result() const { return answer_; }
    void confirm();
    void printAndConfirm();
    // The question and what completing does, as shown.
    [[nodiscard]] QString text() const { return text_; }

private:
    QString text_;
    Answer answer_ = Answer::cancelled;
};

ScheduledOrderCompleteDialog* showScheduledOrderCompleteDialog(QWidget* context, const QString& title, OrderType type,
                                                               const QString& paymentMethod,
                                                               std::function<void(ScheduledOrderCompleteDialog::Answer)> onResult);

}  // namespace orvo
