// Moves a quantity of one product between two warehouses in one step: a
// transfer order of one line run through to "completed". Shows the product's
// stock in the chosen source (read on a worker; a figure for a source no
// longer chosen is dropped). Accepted after the transfer. UI thread; owned by
// the warehouse stock page.
#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvo {

class AppDatabase;
class WarehouseSelector;

class QuickTransferDialog : public QDialog {
    Q_OBJECT
public:
    QuickTransferDialog(AppDatabase& db, QString productId, const QString& productName, QWidget* parent = nullptr);

    void handleSourceWarehouseChanged(const std::optional<QString>& warehouseId);
    void setDestinationWarehouse(const std::optional<QString>& warehouseId);
    void handleTransfer();

    [[nodiscard]] qint64 availableStock() const { return availableStock_; }
    // "Available Stock: N" while a source is chosen, else empty.
    [[nodiscard]] QString stockText() const;
    [[nodiscard]] QColor stockColor() const;
    [[nodiscard]] QLineEdit* quantityField() const { return quantity_; }
    [[nodiscard]] QPlainTextEdit* reasonField() const { return reason_; }
    [[nodiscard]] WarehouseSelector* sourceSelector() const { return source_; }
    [[nodiscard]] WarehouseSelector* destinationSelector() const { return destination_; }

signals:
    void stockLoaded();

private:
    void loadSourceStock();
    void refreshStock();

    AppDatabase& db_;
    QString productId_;
    std::optional<QString> sourceId_;
    std::optional<QString> destinationId_;
    qint64 availableStock_ = 0;
    quint64 stockSerial_ = 0;
    bool loading_ = false;
    WarehouseSelector* source_ = nullptr;
    WarehouseSelector* destination_ = nullptr;
    QLabel* stock_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QPushButton* transfer_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace orvo
