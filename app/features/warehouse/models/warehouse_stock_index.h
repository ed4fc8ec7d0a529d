// What the stock page searches and groups, prepared once per product list on
// a worker: the owner's list (taken over, not copied), which of its products
// are stock products (active, of type product) in the owner's order, their
// lower-cased search text, their order by name and their category. Never
// changes once built, so the UI thread and workers read it side by side.
// Shared by the stock list model and the loads that fill it.
#pragma once

#include "app/models/product.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace orvo {

class WarehouseStockIndex {
public:
    // Worker side: the whole preparation of a list of 20,000 products.
    [[nodiscard]] static std::shared_ptr<const WarehouseStockIndex> build(std::vector<Product> products);
    [[nodiscard]] static QString normalizedQuery(const QString& text) { return text.trimmed().toLower(); }

    [[nodiscard]] int size() const { return static_cast<int>(stock_.size()); }
    // The i-th stock product, in the owner's order.
    [[nodiscard]] const Product& product(int i) const { return products_[static_cast<size_t>(stock_[static_cast<size_t>(i)])]; }
    // -1 when the id is not a stock product.
    [[nodiscard]] int positionOf(const QString& id) const { return positions_.value(id, -1); }
    // Positions of the stock products that match a normalized query, in the owner's order.
    [[nodiscard]] std::vector<int> filter(const QString& query) const;
    // The same, looking only at `from` (the matches of a shorter query).
    [[nodiscard]] std::vector<int> narrow(const std::vector<int>& from, const QString& query) const;
    [[nodiscard]] const std::vector<int>& byName() const { return byName_; }
    // The distinct non-empty categories, ordered by UTF-16 code units.
    [[nodiscard]] const QStringList& categories() const { return categories_; }
    // A position's place in categories(); -1 without a category.
    [[nodiscard]] int categoryOf(int i) const { return categoryOf_[static_cast<size_t>(i)]; }

private:
    [[nodiscard]] bool matches(int i, const QString& query) const;

    std::vector<Product> products_;    // the owner's whole list
    std::vector<int> stock_;           // positions in products_ of the stock products
    std::vector<QString> haystacks_;   // name, barcode and category, lower-cased
    QStringList categories_;
    std::vector<int> categoryOf_;
    std::vector<int> byName_;          // stock positions by name (UTF-16 code units), stable
    QHash<QString, int> positions_;
};

// The owner's list until a worker needs the index, then the index: overlapping
// loads of one list build it once (the second waits for the first). Any thread.
class WarehouseStockIndexSource {
public:
    explicit WarehouseStockIndexSource(std::vector<Product> products) : products_(std::move(products)) {}
    [[nodiscard]] std::shared_ptr<const WarehouseStockIndex> index();

private:
    std::mutex mutex_;
    std::vector<Product> products_;
    std::shared_ptr<const WarehouseStockIndex> index_;
};

}  // namespace orvo
