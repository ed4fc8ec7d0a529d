// The stock of the catalogue's stock products, for one warehouse or summed
// over all, valued at cost: a card list (optionally grouped by category under
// pinned headers), or a matrix of products by warehouses. Its owner hands it
// the product list; the figures load on a worker, one query per load (plus
// one for a page's breakdowns in the matrix), and only the newest load
// applies. Shows 30 products at a time. Opens the stock adjustment dialog and
// the adjustments history; exports through the stock export flow. UI thread;
// owned by the main window's pane or the inventory page's tabs.
#pragma once

#include "app/data/tables/stock_tables.h"
#include "app/models/product.h"

#include <memory>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace orvo::sql {
class ChangeSubscription;
}

namespace orvo {

class AppDatabase;
class ProductImageCache;
class StockAdjustmentsHistoryPage;
class WarehouseFilterChips;
class WarehouseStockCardDelegate;
class WarehouseStockIndexSource;
class WarehouseStockListModel;
class WarehouseStockListView;
class WarehouseStockMatrixModel;
class WarehouseStockMatrixView;

class WarehouseStockPage : public QWidget {
    Q_OBJECT
public:
    enum class Body { loading, noProducts, list, matrix, noData };
    // Opens the adjustment for a product and the page's warehouse; `done(true)` after a save.
    using AdjustmentPrompt = std::function<void(QWidget* page, const Product& product,
                                                const std::optional<QString>& warehouseId, std::function<void(bool)> done)>;

    WarehouseStockPage(AppDatabase& db, std::vector<Product> products, QWidget* parent = nullptr);
    ~WarehouseStockPage() override;

    // The owner's list: a full load.
    void setProducts(std::vector<Product> products);
    void refreshData();
    // "product" or "matrix": a full load either way.
    void setViewMode(const QString& mode);
    void setSearchText(const QString& text);
    void setGroupByCategory(bool grouped);
    void toggleGroup(const QString& key);
    void loadMoreProducts();
    // The warehouse chips' choice (nothing: all warehouses).
    void selectWarehouse(const std::optional<QString>& warehouseId);
    void openStockAdjustmentsHistory();
    void closeStockAdjustmentsHistory();
    void openAdjustment(int productIndex);
    void setAdjustmentPrompt(AdjustmentPrompt prompt) { adjustmentPrompt_ = std::move(prompt); }
    // The owner's export runs: the menu entry is greyed meanwhile.
    void setExporting(bool running);

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] bool isLoadingMore() const { return loadingMore_; }
    [[nodiscard]] const std::optional<QString>& selectedWarehouseId() const { return selected_; }
    [[nodiscard]] const QString& viewMode() const { return viewMode_; }
    [[nodiscard]] Body body() const;
    [[nodiscard]] bool showsHistory() const;
    [[nodiscard]] WarehouseStockListModel* listModel() const { return list_; }
    [[nodiscard]] WarehouseStockMatrixModel* matrixModel() const { return matrix_; }
    [[nodiscard]] WarehouseStockListView* listView() const { return listView_; }
    [[nodiscard]] WarehouseStockMatrixView* matrixView() const { return matrixView_; }
    [[nodiscard]] WarehouseFilterChips* chips() const;
    [[nodiscard]] StockAdjustmentsHistoryPage* historyPage() const;
    [[nodiscard]] QString badgeText() const;
    [[nodiscard]] QString loadedText() const;  // empty when hidden
    [[nodiscard]] QString totalText() const;   // empty when the chip is hidden
    [[nodiscard]] QString formatMoney(double usd) const;
    // The counts another device's later count replaced, not yet dismissed; empty when hidden.
    [[nodiscard]] QString countNoticeText() const;
    void refreshCountNotice();

signals:
    void loaded();
    void moreLoaded();
    // A committed write touched the products: the owner hands over the new list.
    void productsChanged();
    // "Export" in the actions menu, while no export runs: the owner exports the stock.
    void exportRequested(bool arabic);

private:
    struct Load;
    void buildHeader(QWidget* content);
    void buildBody(QWidget* content);
    void buildCountNotice(QWidget* content);
    void makeChips();
    void startLoad();
    void applyLoad(Load load);
    void showSearch();
    void loadBreakdowns(const QStringList& ids, std::function<void()> then);
    void refreshLook();
    void fillFilterMenu();
    void fillViewMenu();
    void fillActionsMenu();
    void exportStock();
    [[nodiscard]] bool arabic() const;
    [[nodiscard]] QString text(const char* english, const char* arabicText) const;

    void watchTables();

    AppDatabase& db_;
    std::unique_ptr<sql::ChangeSubscription> tableChanges_;
    QTimer* changeBatch_ = nullptr;
    bool productsChanged_ = false;
    bool warehousesChanged_ = false;
    // The owner's list; the loads' workers prepare it for search once.
    std::shared_ptr<WarehouseStockIndexSource> products_;
    std::optional<QString> selected_;
    QString viewMode_ = QStringLiteral("product");
    bool loading_ = true;
    bool loadingMore_ = false;
    bool exporting_ = false;
    quint64 loadSerial_ = 0;
    AdjustmentPrompt adjustmentPrompt_;

    ProductImageCache* images_ = nullptr;
    WarehouseStockListModel* list_ = nullptr;
    WarehouseStockMatrixModel* matrix_ = nullptr;
    WarehouseStockCardDelegate* delegate_ = nullptr;

    QStackedWidget* outer_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* loadedLabel_ = nullptr;
    QWidget* categoryChip_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* actionsMenu_ = nullptr;
    QToolButton* actionsButton_ = nullptr;
    QWidget* warehouseRow_ = nullptr;
    QHBoxLayout* warehouseRowLayout_ = nullptr;
    QPointer<WarehouseFilterChips> chips_;
    QLabel* totalChip_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QFrame* countNotice_ = nullptr;
    QLabel* countText_ = nullptr;
    WarehouseStockListView* listView_ = nullptr;
    WarehouseStockMatrixView* matrixView_ = nullptr;
    QPointer<StockAdjustmentsHistoryPage> history_;
};

}  // namespace orvo
