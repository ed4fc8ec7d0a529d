// The till's cash drawer dialogs: the start of a session (opening balance),
// cash put in or taken out (amount and reason), and the close with the
// session's figures, the counted balance, notes and a printed summary.
// Each answers through QDialog's result; the till reads the fields after.
// UI thread; opened over the till page, deleted on close.
#pragma once

#include "app/features/pos/services/cash_session_rows.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvo {

struct SessionDialogFrame;

class CashSessionStartDialog : public QDialog {
    Q_OBJECT
public:
    explicit CashSessionStartDialog(QWidget* parent = nullptr);
    [[nodiscard]] QLineEdit* balanceField() const { return balance_; }
    // The typed opening balance; 0 when it is not a number.
    [[nodiscard]] double openingBalance() const;
    // Stays open, saying why, while the balance is not a number.
    void accept() override;

private:
    QLineEdit* balance_ = nullptr;
    QLabel* refusal_ = nullptr;
};

class CashMovementDialog : public QDialog {
    Q_OBJECT
public:
    CashMovementDialog(bool cashIn, QWidget* parent = nullptr);
    [[nodiscard]] bool isCashIn() const { return cashIn_; }
    [[nodiscard]] QLineEdit* amountField() const { return amount_; }
    [[nodiscard]] QLineEdit* reasonField() const { return reason_; }
    // 0 when the amount is not a number.
    [[nodiscard]] double amount() const;
    [[nodiscard]] QString reason() const;
    // Stays open, saying why, while the amount is not a number above 0.
    void accept() override;

private:
    bool cashIn_;
    QLineEdit* amount_ = nullptr;
    QLineEdit* reason_ = nullptr;
    QLabel* refusal_ = nullptr;
};

class CashSessionCloseDialog : public QDialog {
    Q_OBJECT
public:
    explicit CashSessionCloseDialog(CashSessionSummary summary, QWidget* parent = nullptr);

    [[nodiscard]] const CashSessionSummary& summary() const { return summary_; }
    [[nodiscard]] QLineEdit* actualField() const { return actual_; }
    [[nodiscard]] QPlainTextEdit* notesField() const { return notes_; }
    [[nodiscard]] QPushButton* printButton() const { return print_; }
    // The counted balance; the expected one when the text is not a number.
    [[nodiscard]] double actualBalance() const;
    [[nodiscard]] QString notes() const;
    // The count and the trimmed notes as typed now (what a print shows).
    [[nodiscard]] CashSessionCount count() const;
    // The shown value of the info row `label` ("" without such a row).
    [[nodiscard]] QString rowValue(const QString& label) const;
    [[nodiscard]] int movementRowCount() const { return movementRows_; }
    [[nodiscard]] QPushButton* closeButton() const { return close_; }
    // Stays open, saying why, while the counted balance is not a number: a
    // count that cannot be read is never stored as the expected one.
    void accept() override;

signals:
    // "Print summary": the dialog stays open.
    void printRequested();

private:
    void addInfoRow(QVBoxLayout* column, const QString& label, const QString& value, bool bold = false,
                    const QColor& valueColor = QColor());
    void addMovements(SessionDialogFrame& frame);
    void addButtons(QVBoxLayout* outer);
    [[nodiscard]] CashSessionRow discrepancyRow() const;
    void updateDiscrepancy();

    CashSessionSummary summary_;
    std::vector<std::pair<QString, QLabel*>> rows_;
    QLineEdit* actual_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* refusal_ = nullptr;
    QLabel* discrepancy_ = nullptr;
    int movementRows_ = 0;
};

}  // namespace orvo
