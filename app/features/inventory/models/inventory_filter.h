// What the inventory's products view lists: the active or archived products
// narrowed by category (or drilled-in subcategory), search text, price range
// and type, with the stock map laid over the result (never over the stored
// products). Pure functions over plain values; any thread.
#pragma once

#include "app/models/product.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

struct InventoryFilter {
    static constexpr const char* kAll = "All";

    QString selectedCategory = QString::fromLatin1(kAll);
    std::optional<QString> selectedParentCategory;
    bool showArchived = false;
    QString searchQuery;
    std::optional<ProductType> selectedType;
    double minPrice = 0.0;
    double maxPrice = 100.0;
    double rangeStart = 0.0;
    double rangeEnd = 100.0;
    bool priceRangeInitialized = false;

    // The price range is narrower than the bounds.
    [[nodiscard]] bool hasPriceFilter() const
    {
        return priceRangeInitialized && (rangeStart > minPrice || rangeEnd < maxPrice);
    }
    // Any filter the filter button shows as set (the warehouse choice is the caller's).
    [[nodiscard]] bool anySet() const { return selectedType || showArchived || hasPriceFilter(); }

    // A chip was tapped: "All" leaves the drilled category; another name at
    // the top level drills into it; while drilled in it selects that entry.
    void selectChip(const QString& name);

    // The listed products, in the order of the start list; with a non-empty
    // `stock` each gets the map's figure (0 when absent) as both stocks.
    [[nodiscard]] std::vector<Product> apply(const std::vector<Product>& active, const std::vector<Product>& archived,
                                             const QHash<QString, qint64>& stock) const;
    // The list `apply` starts from, and the positions in it of the listed products.
    [[nodiscard]] const std::vector<Product>& startList(const std::vector<Product>& active,
                                                        const std::vector<Product>& archived) const
    {
        return showArchived ? archived : active;
    }
    [[nodiscard]] std::vector<int> matchingRows(const std::vector<Product>& start) const;
    [[nodiscard]] bool matches(const Product& product) const;

    // "All", then the sorted categories of `active`; drilled in: "All", the
    // category and its sorted subcategories.
    [[nodiscard]] QStringList categories(const std::vector<Product>& active) const;
    // The Material icon name of a chip ("apps", "restaurant", "soup_kitchen" ...).
    [[nodiscard]] QString iconForCategory(const QString& name) const;
};

// Distinct non-empty category names of `products`, sorted by character code.
[[nodiscard]] QStringList inventoryCategoryNames(const std::vector<Product>& products);

}  // namespace orvo
