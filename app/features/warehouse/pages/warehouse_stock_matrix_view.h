// The stock page's matrix: products by warehouses with a total column, cells
// tinted by the sign of their figure. Columns share the width (product 4,
// the others 1) unless (warehouses + 1) x 50 + 120 exceeds the width less
// 16; then they get fixed widths and the table scrolls sideways. Signals when
// the scroll comes within 200 pixels of the end. UI thread; a child of the page.
#pragma once

#include <QTableView>

namespace orvo {

class ProductImageCache;

class WarehouseStockMatrixView : public QTableView {
    Q_OBJECT
public:
    explicit WarehouseStockMatrixView(ProductImageCache* images, QWidget* parent = nullptr);

    // Lays the columns out again for the model's warehouses and the width.
    void relayoutColumns();
    [[nodiscard]] bool hasFixedColumns() const { return fixedColumns_; }

signals:
    void nearEnd();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void verticalScrollbarValueChanged(int value) override;

private:
    bool fixedColumns_ = false;
};

}  // namespace orvo
