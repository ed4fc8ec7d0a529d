/*
 * Builds the read-only lookup tables of the stock page in one pass over the products plus a sort,
 * and answers searches from them. Apart from stock_, which points into the whole list, the tables
 * speak in stock positions, so stock_, haystacks_ and categoryOf_ must stay the same length and
 * order. WarehouseStockIndexSource delays the build until the first caller asks.
 */
#include "app/features/warehouse/models/warehouse_stock_index.h"

#include <algorithm>
#include <map>

namespace orvo {

std::shared_ptr<const WarehouseStockIndex> WarehouseStockIndex::build(std::vector<Product> products)
{
    auto index = std::make_shared<WarehouseStockIndex>();
    index->products_ = std::move(products);
    const auto& all = index->products_;
    std::map<QString, int> categories;  // QString orders by UTF-16 code units
    std::vector<QString> categoryOf;
    for (size_t i = 0; i < all.size(); ++i) {
        const Product& p = all[i];
        // Skipped products take no position: with the second of three inactive, stock_ is {0, 2}
        // and the third product has position 1.
        if (!p.isActive || p.type != ProductType::product) continue;
        const QString category = p.categoryName.value_or(QString());
        index->positions_.insert(p.id, static_cast<int>(index->stock_.size()));
        index->stock_.push_back(static_cast<int>(i));
        // Three separate fields: a match never spans two of them.
        index->haystacks_.push_back(p.name.toLower() + QChar(0x1F) + p.barcode.value_or(QString()).toLower() +
                                    QChar(0x1F) + category.toLower());
        // The 0 is a placeholder; numbers are given once all names are in the map, so "Tea" then
        // "Coffee" become 1 and 0.
        if (!category.isEmpty()) categories.emplace(category, 0);
        categoryOf.push_back(category);
    }
    for (auto& [name, id] : categories) {
        id = static_cast<int>(index->categories_.size());
        index->categories_ << name;
    }
    index->categoryOf_.reserve(categoryOf.size());
    for (const QString& category : categoryOf) {
        index->categoryOf_.push_back(category.isEmpty() ? -1 : categories.at(category));
    }
    index->byName_.resize(index->stock_.size());
    for (size_t i = 0; i < index->byName_.size(); ++i) index->byName_[i] = static_cast<int>(i);
    std::stable_sort(index->byName_.begin(), index->byName_.end(),
                     [&](int a, int b) { return index->product(a).name < index->product(b).name; });
    return index;
}

bool WarehouseStockIndex::matches(int i, const QString& query) const
{
    // The haystacks are lower-cased, so a query with capitals would find nothing; callers pass a
    // normalized one.
    return query.isEmpty() || haystacks_[static_cast<size_t>(i)].contains(query);
}

std::vector<int> WarehouseStockIndex::filter(const QString& query) const
{
    std::vector<int> out;
    out.reserve(stock_.size());
    for (int i = 0; i < size(); ++i) {
        if (matches(i, query)) out.push_back(i);
    }
    return out;
}

std::vector<int> WarehouseStockIndex::narrow(const std::vector<int>& from, const QString& query) const
{
    std::vector<int> out;
    for (int i : from) {
        if (matches(i, query)) out.push_back(i);
    }
    return out;
}

std::shared_ptr<const WarehouseStockIndex> WarehouseStockIndexSource::index()
{
    // Held during the build too, so a second caller waits and gets the same index.
    std::lock_guard lock(mutex_);
    // The list is moved out here; index_ is set from then on, so the emptied products_ is not read
    // again.
    if (!index_) index_ = WarehouseStockIndex::build(std::move(products_));
    return index_;
}

}  // namespace orvo
