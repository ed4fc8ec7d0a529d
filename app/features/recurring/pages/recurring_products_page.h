// The Services page: tabs "Subscriptions" and "Recurring Products" under one
// header (search, filter popup, add button). One load on a worker reads the
// catalogue, contacts, subscriptions with details and their sold prices;
// only the newest load applies. The products grid reads every shown
// product's plans in one query, again whenever the price counter moves. A
// renewal or switch of a subscription runs at most once at a time per
// subscription. UI thread; owned by the main window's pane (or a test).
#pragma once

#include "app/pages/product_details_options.h"
#include "app/features/recurring/services/recurring_page_data.h"
#include "app/utils/required.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;
class PricePlansDialog;
class ProductImageCache;
class RecurringFilterPopup;
class RecurringProductGrid;
class SubscribeDialog;
class SubscriptionDetailsPanel;
class SubscriptionListView;
struct SubscribeChoice;

class RecurringProductsPage : public QWidget {
    Q_OBJECT
public:
    enum Tab { kSubscriptionsTab = 0, kProductsTab = 1 };

    // `makeProductPage` makes the product page (the inventory's) for a card or a new service.
    RecurringProductsPage(AppDatabase& db, Required<MakeProductPage> makeProductPage, std::function<void()> onDataChanged,
                          QWidget* parent = nullptr);
    ~RecurringProductsPage() override;

    // Starts a load; `then` runs after its lists are set (dropped when a newer load started).
    void loadData(std::function<void()> then = {});
    [[nodiscard]] bool isLoading() const { return loading_; }
    void refreshPricesOnly();
    [[nodiscard]] int priceRefreshCounter() const { return priceRefreshCounter_; }

    void setTab(Tab tab);
    [[nodiscard]] Tab tab() const { return tab_; }
    void toggleSearch();
    [[nodiscard]] bool isSearchOpen() const { return searchOpen_; }
    [[nodiscard]] QLineEdit* searchField() const;
    [[nodiscard]] QString productSearchText() const;
    [[nodiscard]] QString subscriptionSearchText() const;
    void showFilterPopup();
    void closeFilterPopup();
    [[nodiscard]] RecurringFilterPopup* filterPopup() const;
    [[nodiscard]] bool filterButtonTinted() const;
    [[nodiscard]] QPushButton* addButton() const { return addButton_; }

    [[nodiscard]] const RecurringPageData& data() const { return data_; }
    [[nodiscard]] std::vector<Product> filteredProducts() const;
    [[nodiscard]] const QString& productStatusFilter() const { return productStatus_; }
    [[nodiscard]] const QString& subscriptionStatusFilter() const { return subscriptionStatus_; }
    [[nodiscard]] const QString& groupBy() const { return groupBy_; }
    [[nodiscard]] const QSet<QString>& collapsedGroups() const { return collapsed_; }
    void toggleGroup(const QString& key);
    // The shown empty-state text of the current tab; empty when a list shows.
    [[nodiscard]] QString emptyText() const;
    // The icon glyph above the shown empty state's texts; 0 for none.
    [[nodiscard]] char16_t emptyIcon() const;

    [[nodiscard]] RecurringProductGrid* productGrid() const { return grid_; }
    [[nodiscard]] SubscriptionListView* subscriptionList() const { return list_; }
    [[nodiscard]] SubscriptionDetailsPanel* detailsPanel() const { return panel_; }
    [[nodiscard]] std::optional<qint64> selectedSubscription() const { return selectedId_; }
    void selectSubscription(std::optional<qint64> id);

    void renewSubscription(qint64 id);
    // Deactivation asks first (a dialog the page opens); reactivation does not.
    void toggleSubscriptionActive(qint64 id);
    [[nodiscard]] bool isBusy(qint64 id) const { return busy_.contains(id); }
    void showSubscribeDialog();
    // Whether the nursery module is on; the stored switch unless set.
    void setNurseryProbe(std::function<bool()> probe) { nurseryProbe_ = std::move(probe); }
    void openPricesDialog(int row);
    void openProduct(int row);
    void addNewService();
    [[nodiscard]] QWidget* productPage() const { return productPage_; }

private:
    void buildTabBar(QVBoxLayout* column);
    void buildHeader(QVBoxLayout* column);
    QWidget* buildSubscriptionsTab();
    QWidget* buildProductsTab();
    void load(std::function<void()> then, bool quiet);
    void readChanges();
    void applyData(RecurringPageData data);
    void redraw();
    void redrawProducts();
    void redrawSubscriptions();
    void redrawHeader();
    void styleAddButton();
    void onStatusChanged(const QString& status);
    void onGroupByChanged(const QString& groupBy);
    void openSubscribeDialog(std::vector<Contact> customers, std::vector<Product> products, bool nurseryOn);
    void createSubscription(const SubscribeChoice& choice);
    void finishToggle(qint64 id, bool deactivate);
    void showProductPage(QWidget* page);
    void closeProductPage();
    [[nodiscard]] const SubscriptionWithDetails* entry(qint64 id) const;
    [[nodiscard]] bool english() const;
    // `text` kept as one left-to-right run on an Arabic page.
    [[nodiscard]] QString latinRun(const QString& text) const;

    AppDatabase& db_;
    Required<MakeProductPage> makeProductPage_;
    std::function<void()> onDataChanged_;
    RecurringPageData data_;
    QHash<QString, std::vector<RecurringPrice>> plans_;
    int generation_ = 0;
    int landed_ = 0;             // the generation whose lists are shown
    bool changesWaiting_ = false;  // a sync's change came while a load was in flight
    bool loading_ = true;
    int priceRefreshCounter_ = 0;
    Tab tab_ = kSubscriptionsTab;
    bool searchOpen_ = false;
    QString productQuery_;
    QString subscriptionQuery_;
    QString productStatus_ = QStringLiteral("active");
    QString subscriptionStatus_ = QStringLiteral("active");
    QString groupBy_ = QStringLiteral("none");
    QSet<QString> collapsed_;
    std::optional<qint64> selectedId_;
    QSet<qint64> busy_;
    std::function<bool()> nurseryProbe_;

    ProductImageCache* images_ = nullptr;
    QStackedWidget* layers_ = nullptr;
    QWidget* mainLayer_ = nullptr;
    QWidget* productPage_ = nullptr;
    QPushButton* tabButtons_[2] = {nullptr, nullptr};
    QLineEdit* productSearch_ = nullptr;
    QLineEdit* subscriptionSearch_ = nullptr;
    QToolButton* searchToggle_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QStackedWidget* productsStack_ = nullptr;
    QLabel* productsEmpty_ = nullptr;
    RecurringProductGrid* grid_ = nullptr;
    QStackedWidget* subscriptionsStack_ = nullptr;
    QStackedWidget* listStack_ = nullptr;
    QLabel* subscriptionsEmpty_ = nullptr;
    SubscriptionListView* list_ = nullptr;
    QWidget* divider_ = nullptr;
    SubscriptionDetailsPanel* panel_ = nullptr;
    QPointer<QWidget> popup_;
};

}  // namespace orvo
