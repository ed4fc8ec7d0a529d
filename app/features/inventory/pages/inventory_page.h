// The main window's inventory page: a bar of card tabs over their contents.
// The first card (Inventory) chooses through its dropdown what the first tab
// shows: the products view, category management or attribute groups; with
// the "warehouse" switch on Warehouses, Transfers and Stock follow (Stock
// alone with it off), made through the page registry. Product details open
// over the page and the products are read again when they close. The page
// reads the products itself, on a worker. UI thread; owned by its pane.
#pragma once

#include "app/models/product.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QStackedWidget;
class QToolButton;

namespace orvo {

class AppDatabase;
class InventoryContent;
struct InventoryPrompts;
class ProductImageCache;

class InventoryPage : public QWidget {
    Q_OBJECT
public:
    InventoryPage(AppDatabase& db, std::unique_ptr<InventoryPrompts> prompts = {}, QWidget* parent = nullptr);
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
    [[nodiscard]] QWidget* detailsPage() const { return details_; }
    [[nodiscard]] ProductImageCache* images() const { return images_; }
    void openProductDetails(const Product& product, std::optional<int> index, bool startInEditMode);

signals:
    void productsLoaded();

protected:
    bool event(QEvent* event) override;

private:
    void rebuildTabs();
    void rebuildFirstTab();
    void refreshCards();
    void closeDetails(const std::optional<Product>& saved);
    [[nodiscard]] QWidget* registryPage(const QString& key);

    AppDatabase& db_;
    std::unique_ptr<InventoryPrompts> prompts_;
    ProductImageCache* images_;
    std::vector<Product> products_;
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
    QWidget* details_ = nullptr;
    std::vector<QToolButton*> cards_;
};

}  // namespace orvo
