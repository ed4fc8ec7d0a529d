// Corrects one product's stock in one warehouse: the counted total ("New
// Total") or a signed change ("Adjustment"), with a reason that is required.
// A count is handed to the service as the counted total, which works out the
// change against the stock at that moment. Accepted after a successful
// write; the opener then reloads. English only. UI thread; modal, owned by
// its opener.
#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace orvo {

class AppDatabase;
class WarehouseSelector;

class StockAdjustmentDialog : public QDialog {
    Q_OBJECT
public:
    StockAdjustmentDialog(AppDatabase& db, QString productId, const QString& productName,
                          std::optional<QString> warehouseId, QWidget* parent = nullptr);

    // Whole numbers only: an optional sign and digits, blanks around ignored.
    [[nodiscard]] static std::optional<qint64> parseWholeNumber(const QString& text);

    // The signed change the entry gives against the shown stock (0 when not a number).
    [[nodiscard]] qint64 adjustmentAmount() const;
    // The stock `entered` leaves in this mode, none when it or its change is past what the server holds.
    [[nodiscard]] std::optional<qint64> fittingNewStock(const std::optional<qint64>& entered) const;
    [[nodiscard]] std::optional<qint64> previewStock() const { return previewStock_; }
    [[nodiscard]] qint64 currentStock() const { return currentStock_; }
    [[nodiscard]] std::optional<QString> selectedWarehouseId() const { return selectedWarehouseId_; }
    [[nodiscard]] bool isNewTotalMode() const { return newTotalMode_; }
    // The last error shown, for the opener's tests and logs.
    [[nodiscard]] const QString& lastError() const { return lastError_; }
    [[nodiscard]] WarehouseSelector* warehouseSelector() const { return selector_; }

    void toggleMode(bool newTotal);
    void setQuantityText(const QString& text);
    void setReasonText(const QString& text);
    // The confirm button.
    void handleAdjustment();

private:
    void buildContent();
    void loadCurrentStock();
    void updatePreview();
    void handleWarehouseChanged(const std::optional<QString>& id);
    void refreshLook();
    void showError(const QString& message);

    AppDatabase& db_;
    QString productId_;
    std::optional<QString> selectedWarehouseId_;
    qint64 currentStock_ = 0;
    std::optional<qint64> previewStock_;
    bool newTotalMode_ = true;
    bool isLoading_ = false;
    QString lastError_;

    WarehouseSelector* selector_ = nullptr;
    QWidget* modeAndCard_ = nullptr;
    QPushButton* newTotalButton_ = nullptr;
    QPushButton* adjustmentButton_ = nullptr;
    QLabel* currentLabel_ = nullptr;
    QLabel* amountLabel_ = nullptr;
    QLabel* newStockLabel_ = nullptr;
    QLabel* quantityLabel_ = nullptr;
    QLabel* quantityHelp_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

}  // namespace orvo
