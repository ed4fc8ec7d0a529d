// The products view of the inventory page: a header (title, selection chip,
// search box, filter button, layout switch, Add Product), the category chips
// with the bulk buttons, and the grid or list of the listed products. Keeps
// the filters, the archived list, the stock figures (read on a worker; only
// the latest load's result is kept), the selection, and a keyboard-wedge
// scanner that looks up scanned codes. UI thread; owned by InventoryPage.
#pragma once

#include "app/features/inventory/models/inventory_filter.h"
#include "app/features/inventory/pages/inventory_card_delegate.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace orvo {

class AppDatabase;
class CategoryChipBar;
class ChipNamesJob;
class InventoryGridView;
class InventoryProductModel;
class ProductImageCache;
class ScanWedge;

// An active warehouse the filter offers.
struct InventoryWarehouseChoice {
    QString id;
    QString name;
    bool isDefault = false;
};

// Questions the view asks; tests answer them without dialogs.
struct InventoryPrompts {
    std::function<bool(QWidget*, int count)> confirmArchive;
    std::function<std::optional<QString>(QWidget*, const QString& title, const QStringList& names)> chooseCategory;
    // Nothing when dismissed; otherwise the chosen range in US dollars.
    std::function<std::optional<std::pair<double, double>>(QWidget*, const InventoryFilter&)> priceSheet;
    // One of the active warehouses (never asked with none), or nothing for
    // "All Warehouses" and a dismissal.
    std::function<std::optional<QString>(QWidget*, const std::vector<InventoryWarehouseChoice>& active)> chooseWarehouse;
    [[nodiscard]] static InventoryPrompts dialogs(AppDatabase& db);
};

struct InventoryContentInputs {
    // Whether a module switch ("warehouse") is on now.
    std::function<bool(const QString& featureId)> featureOn;
    std::function<void(const Product&)> onProductUpdated;
    std::function<void(const Product&, std::optional<int> productIndex, bool startInEditMode)> onOpenProductDetails;
};

class InventoryContent : public QWidget {
    Q_OBJECT
public:
    InventoryContent(AppDatabase& db, ProductImageCache* images, InventoryContentInputs inputs,
                     InventoryPrompts prompts, QWidget* parent = nullptr);
    ~InventoryContent() override;
    // Queues the view's first-use work (faces, icons, its widgets' styles) for
    // the idle turns after sign-in, once per process.
    static void warmUp();

    // The products the page read, shared with it rather than copied.
    using ProductList = std::shared_ptr<const std::vector<Product>>;
    void setProducts(ProductList products);
    void setProducts(std::vector<Product> products);
    [[nodiscard]] const std::vector<Product>& products() const { return *products_; }
    void reloadWarehouseStock();
    void loadDeletedProducts();

    [[nodiscard]] std::vector<Product> filteredProducts() const;
    [[nodiscard]] InventoryFilter& filter() { return filter_; }
    [[nodiscard]] const QHash<QString, qint64>& stockMap() const { return stock_; }
    // Stock, price plan and archived loads owed to the first frame or still on their workers.
    [[nodiscard]] int pendingStockLoads() const { return pendingLoads_; }
    [[nodiscard]] InventoryProductModel* model() const { return model_; }
    [[nodiscard]] InventoryGridView* grid() const { return grid_; }
    [[nodiscard]] bool isMultiSelectMode() const { return multiSelect_; }
    [[nodiscard]] const QSet<QString>& selectedIds() const { return selected_; }

    void setViewMode(InventoryViewMode mode);
    void selectCategory(const QString& chip);
    void setSearchQuery(const QString& query);
    void chooseWarehouse(const std::optional<QString>& warehouseId);
    void chooseFilterOption(const QString& key);
    void handleBarcodeInput(const QString& code);
    void addNewProduct(const QString& barcode = {});

    void enterMultiSelectMode(const std::optional<QString>& productId = std::nullopt);
    void exitMultiSelectMode();
    void toggleProductSelection(const QString& id);
    void selectAllVisible();
    void deselectAll();
    void bulkArchiveProducts();
    void bulkChangeCategory();
    void restoreProduct(int row);

signals:
    void stockLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildHeader();
    void buildChipsRow();
    QToolButton* madeSelectAll();
    QToolButton* madeArchivedChip();
    QToolButton* madePriceChip();
    void makeBulkButtons();
    void installWedge();
    [[nodiscard]] bool wedgeActive() const;
    void refresh();
    void refreshHeader();
    // The search box's hint and width for the layout and the chips shown;
    // the least width the header needs.
    void fitSearchBox(bool wide);
    void rebuildChips();
    void applyStock(QHash<QString, qint64> stock, quint64 generation);
    void reloadServicePlans();
    // The filter's price bounds over the products handed in, when they are owed.
    void updatePriceRange();
    void loadDeletedProductsOnWorker();
    // The loads asked before the first frame, started once it is painted.
    void startOwedLoads();
    void openFilterPopup();
    void tap(int row);
    [[nodiscard]] std::vector<Product> selectedProducts() const;
    [[nodiscard]] QString countText(int count) const;

    AppDatabase& db_;
    ProductImageCache* images_;
    InventoryContentInputs inputs_;
    InventoryPrompts prompts_;
    ProductList products_ = std::make_shared<const std::vector<Product>>();
    std::vector<Product> deleted_;
    InventoryFilter filter_;
    QHash<QString, qint64> stock_;
    quint64 stockGeneration_ = 0;
    quint64 planGeneration_ = 0;
    quint64 deletedGeneration_ = 0;
    int pendingLoads_ = 0;
    // Until the first frame is painted the worker loads wait (counted in
    // pendingLoads_): started beside it, their workers took the processors
    // the frame needed and landed before it, and it came a third later.
    bool firstFramePainted_ = false;
    bool owedLoadsQueued_ = false;
    bool owesStock_ = false;
    bool owesPlans_ = false;
    bool owesDeleted_ = false;
    bool owesPriceRange_ = false;  // the filter's price bounds, for the products handed in last
    std::optional<QString> selectedWarehouseId_;
    bool warehouseEnabled_ = false;
    InventoryViewMode viewMode_ = InventoryViewMode::grid;
    QSet<ListViewColumn> columns_{ListViewColumn::category, ListViewColumn::price, ListViewColumn::stock};
    bool multiSelect_ = false;
    QSet<QString> selected_;

    InventoryProductModel* model_;
    InventoryGridView* grid_ = nullptr;
    ScanWedge* wedge_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    // Shown in place of an empty grid: what to do next.
    QLabel* emptyState_ = nullptr;
    bool productsSet_ = false;
    bool listed_ = false;  // refresh() ran once
    bool headerWide_ = false;  // the header's layout as last set: 700 wide and more
    QHBoxLayout* headerRow_ = nullptr;
    QHBoxLayout* toolsRow_ = nullptr;
    QHBoxLayout* chipRow_ = nullptr;
    QToolButton* selectionChip_ = nullptr;
    QToolButton* selectAll_ = nullptr;
    QWidget* tools_ = nullptr;
    QToolButton* archivedChip_ = nullptr;
    QToolButton* priceChip_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QToolButton* gridButton_ = nullptr;
    QToolButton* listButton_ = nullptr;
    QToolButton* addButton_ = nullptr;
    CategoryChipBar* chips_ = nullptr;
    QToolButton* bulkArchive_ = nullptr;
    QToolButton* bulkCategory_ = nullptr;
    QStringList shownChips_;
    // The chip names of products_ for the drilled-in category they were made for.
    std::optional<QStringList> chipNames_;
    std::optional<QString> chipNamesFor_;
    // The names of the products last handed in, on their way from a worker.
    std::shared_ptr<ChipNamesJob> chipNamesJob_;
};

}  // namespace orvo
