// The main window's inventory page: a bar of card tabs over their contents.
// The first card (Inventory) chooses through its dropdown what the first tab
// shows: the products view, category management or attribute groups; with
// the "warehouse" switch on Warehouses, Transfers and Stock follow (Stock
// alone with it off), made through the page registry. Product details open
// over the page and the products are read again when they close. The page
// reads the products itself, on a worker, and again whenever a committed
// write on the user's connection touches the products or their stock (an
// import announces its tables there too). UI thread; owned by its pane.
#pragma once

#include "app/models/product.h"
#include "app/core/routes.h"
#include "app/pages/stock_adjust.h"
#include "app/pages/unsaved_changes_page.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace orvo::sql {
class ChangeSubscription;
}

namespace orvo {

class AppDatabase;
class InventoryContent;
class ProductDetailsPage;
struct InventoryPrompts;
class ProductImageCache;

class InventoryPage : public QWidget, public UnsavedChangesPage {
    Q_OBJECT
public:
    // `featureOn` answers whether a module switch ("warehouse", "product_attributes") is on now;
    // `adjustStock` is the product details' "Adjust" (none: no adjustment offered).
    InventoryPage(AppDatabase& db, std::function<bool(const QString& featureId)> featureOn, StockAdjust adjustStock,
                  std::unique_ptr<InventoryPrompts> prompts = {}, QWidget* parent = nullptr);
    ~InventoryPage() override;

    // "products", "categories" or "productAttributes".
    void setProductsView(const QString& view);
    [[nodiscard]] const QString& productsView() const { return productsView_; }
    void setCurrentTab(int index);
    [[nodiscard]] int currentTab() const;
    [[nodiscard]] int tabCount() const;
    // Reads the feature switches; the tabs are rebuilt when their number changes.
    void checkFeatures();
    void reloadProducts();
    [[nodiscard]] bool isLoadingProducts() const { return loading_; }
    [[nodiscard]] InventoryContent* content() const { return content_; }
    [[nodiscard]] QWidget* detailsPage() const;
    [[nodiscard]] ProductImageCache* images() const { return images_; }
    void openProductDetails(const Product& product, std::optional<int> index, bool startInEditMode);

    // UnsavedChangesPage: the main window asks the page it shows, and a
    // product open over the lists answers for it.
    [[nodiscard]] bool hasUnsavedChanges() const override;
    void saveChanges(std::function<void(bool saved)> done) override;

signals:
    void productsLoaded();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildTabs();
    // The cards and the first tab made again in the program's language and
    // direction; a product open over them follows by itself.
    void followLanguage();
    void rebuildFirstTab();
    void refreshCards();
    void closeDetails(const std::optional<Product>& saved);
    void watchTables();
    void applyTableChanges();
    [[nodiscard]] QWidget* registryPage(Route route);

    AppDatabase& db_;
    std::function<bool(const QString& featureId)> featureOn_;
    StockAdjust adjustStock_;
    std::unique_ptr<InventoryPrompts> prompts_;
    ProductImageCache* images_;
    // Shared with the products view: 20,000 products are not copied on each showing.
    std::shared_ptr<const std::vector<Product>> products_ = std::make_shared<const std::vector<Product>>();
    bool loading_ = false;
    bool warehouseEnabled_ = false;
    bool attributesEnabled_ = false;
    std::optional<bool> tabsBuiltFor_;
    QString productsView_ = QStringLiteral("products");
    QStackedWidget* layers_;
    QWidget* tabsLayer_;
    QHBoxLayout* cardRow_;
    QStackedWidget* tabs_;
    QToolButton* productsCard_ = nullptr;
    InventoryContent* content_ = nullptr;
    ProductDetailsPage* details_ = nullptr;
    std::vector<QToolButton*> cards_;
    std::unique_ptr<sql::ChangeSubscription> tableChanges_;
    QTimer* changeBatch_ = nullptr;  // several announcements in one turn of the loop read once
    bool productsChanged_ = false;
    bool stockChanged_ = false;
    bool languageQueued_ = false;
};

}  // namespace orvo
