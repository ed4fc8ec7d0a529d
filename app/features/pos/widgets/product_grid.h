// The till's grid of product tiles: the products it is handed, in their
// order, built 100 at first and 50 more each time the cashier scrolls to
// within 200 pixels of the end; each tile marked with the product's quantity
// in the active cart tab. A tap adds the product (or one more of it), a long
// press or the tile's edit button opens it. By keys: a Tab stop whose arrows
// move a marked current tile (mirrored in Arabic), Home/End and Page Up/Down
// too; Return, Enter or Space add it, Shift+Return or the menu key opens it.
// The grid filters nothing. One painted view over a model (no widget per tile).
// UI thread; owned by the content area.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/features/pos/services/till_catalogue.h"
#include "app/features/pos/widgets/product_card.h"

#include <QAbstractItemView>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace orvo {

class ProductGridModel;

// The painted grid itself; exposed for the grid's tests and benchmark.
class ProductGridView : public QAbstractItemView {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    static constexpr int kNearEndPixels = 200;

    explicit ProductGridView(ProductCardDelegate* delegate, QWidget* parent = nullptr);

    [[nodiscard]] ProductTileGeometry tileGeometry() const;
    // The tile of `row` in viewport coordinates.
    [[nodiscard]] QRect tileInViewport(int row) const;
    [[nodiscard]] bool isNearEnd() const { return nearEnd_; }
    // Recomputes the near-end flag (after a scroll or a change of content).
    void checkNearEnd();

    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;

signals:
    void tapped(int row);
    void editRequested(int row);
    void nearEndChanged(bool nearEnd);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    [[nodiscard]] int horizontalOffset() const override { return 0; }
    [[nodiscard]] int verticalOffset() const override;
    [[nodiscard]] bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    void setHover(int row, bool overEdit);
    // The tile of `row` with the room its keyboard mark takes.
    [[nodiscard]] QRect markedArea(int row) const;
    [[nodiscard]] bool isTile(int row) const;
    void paintMark(QPainter& painter, int row) const;
    [[nodiscard]] bool overEditButton(int row, const QPoint& point) const;

    ProductCardDelegate* delegate_;
    QTimer* longPress_;
    int pressedRow_ = -1;
    bool pressConsumed_ = false;
    int hoveredRow_ = -1;
    bool editHovered_ = false;
    bool nearEnd_ = false;
};

class ProductGrid : public QWidget {
    Q_OBJECT
public:
    using ProductAction = std::function<void(const Product&)>;

    explicit ProductGrid(ProductImageCache* images, QWidget* parent = nullptr);

    void setProducts(ProductList products);
    void setCart(const CartLines& cart);
    void setActions(ProductAction onAddToCart, ProductAction onIncrementQuantity, ProductAction onEditProduct);
    // What a tap on the tile of `row` does (the search's Return on its first match).
    void choose(int row);
    // Shown centred over the grid while it has no product to show.
    void setEmptyText(const QString& text);

    [[nodiscard]] ProductGridModel* model() const { return model_; }
    [[nodiscard]] ProductGridView* view() const { return view_; }
    [[nodiscard]] QPushButton* loadMoreButton() const { return loadMore_; }
    [[nodiscard]] QLabel* emptyLabel() const { return empty_; }

private:
    void edit(int row);
    void updateLoadMore();
    void updateEmpty();

    ProductGridModel* model_;
    ProductCardDelegate* delegate_;
    ProductGridView* view_;
    QPushButton* loadMore_;
    QLabel* empty_;
    ProductAction onAddToCart_;
    ProductAction onIncrementQuantity_;
    ProductAction onEditProduct_;
};

}  // namespace orvo
