// Asks which currency an imported file's prices and costs are written in:
// US dollars, or Lebanese pounds turned into dollars at the settings' rate
// (LBP per USD, taken once by the caller). "Continue" stays disabled while
// pounds are chosen and the rate is not above 0, so pounds are never stored
// as dollars. English or Arabic texts. UI thread.
#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace orvo {

struct CurrencyChoice {
    QString currency;     // "USD" or "LBP"
    double exchangeRate;  // the rate for "LBP", else 1.0
};

class CurrencySelectionDialog : public QDialog {
public:
    CurrencySelectionDialog(QWidget* parent, double lbpPerUsd, bool arabic = false);

    // The choice once accepted; nothing before or after a cancel.
    [[nodiscard]] std::optional<CurrencyChoice> choice() const;
    void selectCurrency(const QString& code);

private:
    void render();

    double rate_;
    QComboBox* currency_ = nullptr;
    QFrame* rateBox_ = nullptr;
    QLabel* rateLine_ = nullptr;
    QLabel* rateProblem_ = nullptr;
    QPushButton* continue_ = nullptr;
};

}  // namespace orvo
