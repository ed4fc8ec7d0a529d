// The body of the till page: the product pane (category header and product
// grid), the cart sidebar beside it or, under 500 pixels, floating over it
// behind a "Cart" button, the page tint of the order type, and the barcode
// scans of the keyboard wedge. It owns no business data: the till page hands
// it every value and callback through setInputs, and every change goes out
// through a callback. The sidebar widget is the till page's; this area only
// places it, the same widget in both layouts, so its state survives a switch.
// UI thread; owned by the till page.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/features/pos/services/till_catalogue.h"
#include "app/features/pos/widgets/scheduled_orders_panel.h"
#include "app/features/pos/widgets/till_page_ports.h"
#include "app/models/order_type.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QToolButton;

namespace orvo {

class ProductGrid;
class ProductImageCache;
class ScanWedge;

// The restaurant tables view the product pane embeds: beside the grid, or
// alone in the pane while expanded.
struct POSContentTables {
    // The tables module is on and the active tab is a till order.
    bool showButton = false;
    bool open = false;
    // Changes whenever the till occupies or releases a table: the view is made afresh.
    int refreshKey = 0;
    std::function<void()> onToggle;
    TillTablesViewInputs view;
    std::function<QWidget*(const TillTablesViewInputs&, QWidget* parent)> make;
};

struct POSContentInputs {
    // The grid's products, already filtered by the till page.
    ProductList products;
    // What an empty grid says: nothing while the catalogue loads, "No
    // products available" when no category or search is chosen (nothing to
    // sell), else (a category or search that matches none) "No products found".
    enum class EmptyGrid { loading, noProducts, noneMatch };
    EmptyGrid emptyGrid = EmptyGrid::noneMatch;
    CartLines cart;
    QString selectedCategory = QStringLiteral("All");
    QStringList categories{QStringLiteral("All")};
    std::function<void(const QString&)> onCategorySelected;
    std::function<void(const Product&)> onAddToCart;
    std::function<void(const Product&)> onIncrementQuantity;
    std::function<void(const Product&)> onEditProduct;
    // A scanned code's product in the whole catalogue, whatever the grid shows.
    std::function<std::optional<Product>(const QString& barcode)> findBarcode;
    // A code the catalogue lacks is asked of the server; none: it is not found.
    std::function<void(const QString& barcode)> askServerForBarcode;
    // The product search field is open: scans are ignored.
    bool isSearchVisible = false;
    OrderType orderType = OrderType::posOrder;
    POSContentTables tables;
};

class POSContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 500;
    static constexpr int kWideSidebarFrom = 800;
    static constexpr int kChipsFrom = 600;

    enum class Layout { narrow, wide };

    explicit POSContent(ProductImageCache* images, QWidget* parent = nullptr);
    ~POSContent() override;

    void setInputs(POSContentInputs inputs);
    [[nodiscard]] const POSContentInputs& inputs() const { return inputs_; }
    // The cart sidebar, kept across layouts; `lineEditorKeys` is offered the
    // keys the scanner wedge did not take.
    void setSidebar(QWidget* sidebar, std::function<bool(const QKeyEvent&)> lineEditorKeys);
    // The scheduled orders panel, placed beside the sidebar in the wide layout:
    // the product pane gives way as it slides out.
    void setScheduledPanel(ScheduledOrdersPanel* panel);
    [[nodiscard]] ScheduledOrdersPanel* scheduledPanel() const { return scheduled_; }

    // What a scan does (the wedge's handler; tests call it directly).
    void handleBarcodeInput(const QString& text);
    // Tells the cashier that no product has the scanned code.
    void showBarcodeNotFound(const QString& code);

    [[nodiscard]] Layout currentLayout() const;
    // Sidebar width of the wide layout for a content `width`.
    [[nodiscard]] static int sidebarWidthFor(int width);
    [[nodiscard]] bool isCartOverlayVisible() const { return overlayVisible_; }
    void setCartOverlayVisible(bool visible);
    // "Cart", or "Cart (n)" with n the units of all lines.
    [[nodiscard]] static QString cartButtonText(const CartLines& cart);
    // The page tint: the theme's page background for a till order, else the
    // order type's colour at 20 %.
    [[nodiscard]] static QColor tintFor(OrderType type);

    [[nodiscard]] ProductGrid* grid() const { return grid_; }
    [[nodiscard]] QWidget* productPane() const { return pane_; }
    [[nodiscard]] QWidget* sidebar() const { return sidebar_; }
    [[nodiscard]] QPushButton* cartButton() const { return cartButton_; }
    // The count badge over the cart button's icon; hidden with an empty cart.
    [[nodiscard]] QLabel* cartBadge() const { return cartBadge_; }
    [[nodiscard]] ScanWedge* wedge() const { return wedge_; }
    // The chips row (pane 600 pixels and wider) or the compact menu button.
    [[nodiscard]] QWidget* chipsRow() const { return chips_; }
    [[nodiscard]] QToolButton* compactCategoryButton() const { return compactMenu_; }
    // The compact pill's clear part (a cross behind a thin divider), shown
    // while a category is chosen: it chooses "All".
    [[nodiscard]] QToolButton* compactCategoryClear() const { return compactClear_; }
    [[nodiscard]] QToolButton* tablesButton() const { return tablesButton_; }
    // The embedded tables view while it is open, else nullptr.
    [[nodiscard]] QWidget* tablesView() const { return tablesView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPane();
    void buildNarrowParts();
    void rebuildChips();
    void updateHeaderMode();
    void updateCartButton();
    void updateEmptyGrid();
    void layoutChildren();
    void installKeyHandlers();
    void updateTablesView(bool remake);
    // The product pane's area split with the tables view, if open.
    void placePaneAndTables(const QRect& area, bool rtl);
    [[nodiscard]] bool wedgeActive() const;

    POSContentInputs inputs_;
    ProductImageCache* images_;
    QWidget* pane_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* chips_ = nullptr;
    QWidget* compactPill_ = nullptr;
    QToolButton* compactMenu_ = nullptr;
    QWidget* compactDivider_ = nullptr;
    QToolButton* compactClear_ = nullptr;
    QToolButton* tablesButton_ = nullptr;
    QPointer<QWidget> tablesView_;
    int tablesViewKey_ = -1;
    bool tablesViewExpanded_ = false;
    ProductGrid* grid_ = nullptr;
    QPointer<QWidget> sidebar_;
    QPointer<ScheduledOrdersPanel> scheduled_;
    QWidget* placeholder_ = nullptr;
    QWidget* scrim_ = nullptr;
    QWidget* overlayPanel_ = nullptr;
    QPushButton* cartButton_ = nullptr;
    QLabel* cartBadge_ = nullptr;
    ScanWedge* wedge_ = nullptr;
    std::function<bool(const QKeyEvent&)> lineEditorKeys_;
    QStringList shownCategories_;
    QString shownSelection_;
    bool overlayVisible_ = false;
};

}  // namespace orvo
