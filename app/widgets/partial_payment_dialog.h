// Records one more payment on a document that is not fully paid: shows what
// is owed, takes an amount (digits, at most two decimals), one of six fixed
// methods and an optional note, and hands them to the caller, which stores
// the payment. The dialog stores nothing. Texts are English in both
// languages. UI thread; shown modally by its caller.
#pragma once

#include "app/models/invoice.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvo {

class PartialPaymentDialog : public QDialog {
    Q_OBJECT
public:
    using PaymentAdded = std::function<void(double amount, const QString& paymentMethod,
                                            const std::optional<QString>& notes)>;

    PartialPaymentDialog(const Invoice& invoice, PaymentAdded onPaymentAdded, QWidget* parent = nullptr);
    // `owed` is what the document still owes when more than its stored
    // payments tell (its returns credited part of it): the figure shown and the cap.
    PartialPaymentDialog(const Invoice& invoice, double owed, PaymentAdded onPaymentAdded, QWidget* parent = nullptr);

    [[nodiscard]] static const QStringList& paymentMethods();
    // The leading part of `text` that is digits with at most one point and two decimals.
    [[nodiscard]] static QString filterAmount(const QString& text);

    [[nodiscard]] double remainingBalance() const { return remaining_; }
    // A positive amount up to the remaining balance plus one cent.
    [[nodiscard]] bool canAddPayment() const;
    // Hands the payment to the caller and closes the dialog.
    void addPayment();
    // Writes `fraction` of the remaining balance into the amount field.
    void applyQuickAmount(double fraction);

private:
    void buildSummary(const Invoice& invoice);
    void buildAmountField();
    void buildMethodAndNotes();
    void buildQuickAmounts();
    void buildActions();
    void onAmountEdited(const QString& text);
    [[nodiscard]] double typedAmount() const;

    PaymentAdded onPaymentAdded_;
    double remaining_ = 0.0;
    QLineEdit* amount_ = nullptr;
    QComboBox* method_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* add_ = nullptr;
};

}  // namespace orvo
