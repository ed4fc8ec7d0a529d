// The items of the inventory's grid and list: the first `displayedCount` of
// the listed products (100 at first, 50 more per fetch, shown 100 ms later
// with a spinner item meanwhile), with the selection marks, each service's
// first price plan and the texts the painted cards reuse. A list of another
// length starts again at 100. The listed products are rows of the owner's
// list: only those shown are copied (with the stock figures laid over), so a
// keystroke over 20,000 products copies a hundred. UI thread; owned by the
// inventory content.
#pragma once

#include "app/models/product.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

#include <vector>

namespace orvo {

// Columns of the grid for a width: W/142 rounded up, fewer while cells would
// be under 130 wide, never under one; cells 12 apart.
struct InventoryGridMetrics {
    static constexpr int kGap = 12;
    [[nodiscard]] static int columns(double width);
    [[nodiscard]] static double cellWidth(double width);
};

// A service's first active plan (as the plan service orders them) and the
// number of its plans.
struct ServicePlanSummary {
    double price = 0.0;
    QString periodText;
    int planCount = 0;
};

class InventoryProductModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kFirstCount = 100;
    static constexpr int kStep = 50;
    static constexpr int kLoadDelayMs = 100;

    enum Role {
        ProductRole = Qt::UserRole + 1,  // const Product*; absent on the spinner item
        SpinnerRole,
        SelectedRole,
        ArchivedRole,
        PriceTextRole,
        CostTextRole,
        StockTextRole,
    };

    explicit InventoryProductModel(QObject* parent = nullptr);

    void setProducts(std::vector<Product> products);
    // The listed products: `rows` of `source`, which the owner keeps alive and
    // unchanged until the next listing; with a non-empty `stock` each shows
    // the map's figure (0 when absent) as both stocks.
    void setListing(const std::vector<Product>* source, std::vector<int> rows, QHash<QString, qint64> stock);
    // The stock map laid over the same listing: the figures change in place,
    // the rows and their layout stay.
    void setStock(QHash<QString, qint64> stock);
    // Every listed product, copied: for callers that need the whole list.
    [[nodiscard]] std::vector<Product> products() const;
    void setSelection(bool multiSelect, QSet<QString> selected);
    [[nodiscard]] bool isMultiSelect() const { return multiSelect_; }
    void setServicePlans(QHash<QString, ServicePlanSummary> plans);
    [[nodiscard]] const ServicePlanSummary* planOf(const QString& productId) const;

    [[nodiscard]] int displayedCount() const { return displayed_; }
    [[nodiscard]] int remaining() const { return std::max(0, productCount() - displayed_); }
    [[nodiscard]] int productCount() const { return static_cast<int>(rows_.size()); }
    [[nodiscard]] bool isLoadingMore() const { return loading_; }
    [[nodiscard]] const Product* productAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    // One step at a time: 50 more (capped) 100 ms later.
    void fetchMore(const QModelIndex& parent) override;

signals:
    void loadingChanged(bool loading);

private:
    [[nodiscard]] const QString& cachedText(QHash<QString, QString>& cache, const QString& id, double usd) const;
    void startListing(bool sameLength);
    [[nodiscard]] Product listed(int row) const;
    // Copies the listed products up to `count` into shown_.
    void showUpTo(int count);

    std::vector<Product> owned_;
    const std::vector<Product>* source_ = &owned_;
    std::vector<int> rows_;
    QHash<QString, qint64> stock_;
    // The copies of the rows shown; reserved for the whole listing so that a
    // pointer handed out stays valid until the next listing.
    std::vector<Product> shown_;
    int displayed_ = 0;
    bool loading_ = false;
    bool multiSelect_ = false;
    QSet<QString> selected_;
    QHash<QString, ServicePlanSummary> plans_;
    // Formatted once per product; a new list formats again.
    mutable QHash<QString, QString> priceTexts_;
    mutable QHash<QString, QString> costTexts_;
    quint64 generation_ = 0;
};

}  // namespace orvo
