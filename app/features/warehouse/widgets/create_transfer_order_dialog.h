// Records a new "draft" transfer order: two warehouses, an optional reason
// and one or more products with whole quantities, each showing its stock in
// the chosen source (read on a worker; figures for a source no longer chosen
// are dropped). The order and its lines are stored in one transaction.
// Accepted once stored. UI thread; owned by the transfers page.
#pragma once

#include "app/data/tables/catalogue_tables.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvo {

class AppDatabase;
class WarehouseSelector;

class CreateTransferOrderDialog : public QDialog {
    Q_OBJECT
public:
    explicit CreateTransferOrderDialog(AppDatabase& db, QWidget* parent = nullptr);

    void handleSourceWarehouseChanged(const std::optional<QString>& warehouseId);
    void setDestinationWarehouse(const std::optional<QString>& warehouseId);
    // Adds the product as the picker would; warns when it is on the order already.
    void addProduct(const db::Product& product);
    void removeProductLine(int position);
    void showProductSelector();
    void handleCreate();

    [[nodiscard]] int lineCount() const { return int(lines_.size()); }
    [[nodiscard]] QLineEdit* quantityField(int line) const { return lines_.at(std::size_t(line)).quantity; }
    [[nodiscard]] qint64 availableStock(int line) const { return lines_.at(std::size_t(line)).availableStock; }
    [[nodiscard]] QString stockText(int line) const;
    [[nodiscard]] QPlainTextEdit* reasonField() const { return reason_; }
    [[nodiscard]] WarehouseSelector* sourceSelector() const { return source_; }
    [[nodiscard]] WarehouseSelector* destinationSelector() const { return destination_; }
    [[nodiscard]] const std::vector<db::Product>& products() const { return products_; }

protected:
    void showEvent(QShowEvent* event) override;

signals:
    void productsLoaded();
    void stockLoaded();

private:
    struct ProductLine {
        QString productId;
        QString productName;
        QWidget* card = nullptr;
        QLineEdit* quantity = nullptr;
        QLabel* stock = nullptr;
        qint64 availableStock = 0;
    };

    void loadProducts();
    void updateStockForAllLines();
    void refreshLines();
    void growWithLines();
    void fitToContent(int floor);
    void setLoading(bool loading);

    AppDatabase& db_;
    std::optional<QString> sourceId_;
    std::optional<QString> destinationId_;
    std::vector<ProductLine> lines_;
    std::vector<db::Product> products_;
    quint64 stockSerial_ = 0;
    bool loading_ = false;
    int startHeight_ = 0;
    WarehouseSelector* source_ = nullptr;
    WarehouseSelector* destination_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* linesBox_ = nullptr;
    QLabel* noLines_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* createButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace orvo
