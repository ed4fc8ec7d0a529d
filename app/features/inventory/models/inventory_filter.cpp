/*
 * Turns the chosen chip, search text, price range and type into the rows the inventory lists.
 * selectChip moves the pair selectedCategory and selectedParentCategory through the two chip
 * levels, and matches reads that pair to decide whether it compares the category alone or the
 * category and subcategory. matchingRows runs matches over a start list and yields positions,
 * which apply turns into copies carrying the stock figures. categories and iconForCategory build
 * the chip bar from the same pair, so the state rules in selectChip hold for all of them.
 */
#include "app/features/inventory/models/inventory_filter.h"

#include "app/utils/search_text.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace orvo {

namespace {

bool hasEasternDigit(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0660 && !latinDigit(c).isNull()) return true;
    return false;
}

// A code typed in Arabic or Persian digits is the same code in Western ones;
// copies are made only when either side holds such digits.
bool barcodeHolds(const QString& code, const QString& query)
{
    if (code.contains(query, Qt::CaseInsensitive)) return true;
    // Conversion can change the outcome only when one side holds such digits, so plain text that
    // failed the first test ends here without a copy.
    if (!hasEasternDigit(query) && !hasEasternDigit(code)) return false;
    return latinNumberText(code).contains(latinNumberText(query), Qt::CaseInsensitive);
}

QString textOf(const std::optional<QString>& value) { return value.value_or(QString()); }

QStringList sortedDistinct(const QSet<QString>& names)
{
    // The set has removed duplicates but has no stable order, so the sort is what keeps the chips
    // in the same places between calls.
    QStringList list(names.begin(), names.end());
    // Character-code order: upper case before lower case.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return list;
}

}  // namespace

// Tapping "Meals" at the top level sets both fields to "Meals"; a later tap on "Soup" changes
// selectedCategory alone, and tapping "Meals" again returns to the whole category. Only "All"
// clears the parent.
void InventoryFilter::selectChip(const QString& name)
{
    if (name == QLatin1String(kAll)) {
        selectedCategory = name;
        selectedParentCategory.reset();
    } else if (!selectedParentCategory) {
        selectedParentCategory = name;
        selectedCategory = name;
    } else {
        selectedCategory = name;
    }
}

bool InventoryFilter::matches(const Product& product) const
{
    if (selectedCategory != QLatin1String(kAll)) {
        const QString category = textOf(product.categoryName);
        // Without a parent, or with the parent itself selected, the category alone decides, so
        // products of any subcategory pass. Otherwise both names must agree, because two
        // categories may use the same subcategory name.
        if (!selectedParentCategory || *selectedParentCategory == selectedCategory) {
            if (category != selectedCategory) return false;
        } else if (category != *selectedParentCategory || textOf(product.subcategoryName) != selectedCategory) {
            return false;
        }
    }
    // Compared without case, in place: no lower-cased copy of 20,000 names per keystroke.
    if (!searchQuery.isEmpty() && !product.name.contains(searchQuery, Qt::CaseInsensitive) &&
        !(product.barcode && barcodeHolds(*product.barcode, searchQuery)))
        return false;
    // Both ends are inclusive: with a range of 10 to 20, products priced 10 and 20 stay in the
    // list.
    if (hasPriceFilter() && (product.price < rangeStart || product.price > rangeEnd)) return false;
    if (selectedType && product.type != *selectedType) return false;
    return true;
}

std::vector<Product> InventoryFilter::apply(const std::vector<Product>& active, const std::vector<Product>& archived,
                                            const QHash<QString, qint64>& stock) const
{
    const std::vector<Product>& start = startList(active, archived);
    std::vector<Product> result;
    for (const int row : matchingRows(start)) {
        const Product& product = start[static_cast<size_t>(row)];
        result.push_back(product);
        // An empty map means no figures to lay over, so the products keep their own. In a filled
        // map a missing id counts as 0.
        if (!stock.isEmpty()) {
            const qint64 figure = stock.value(product.id, 0);
            result.back().stockQuantity = figure;
            result.back().displayStockQuantity = figure;
        }
    }
    return result;
}

std::vector<int> InventoryFilter::matchingRows(const std::vector<Product>& start) const
{
    std::vector<int> rows;
    // Nothing chosen lists every row: the first frame of 20,000 products need not read each one.
    if (selectedCategory == QLatin1String(kAll) && searchQuery.isEmpty() && !hasPriceFilter() && !selectedType) {
        rows.resize(start.size());
        // Fills in 0, 1, 2 and so on, the same positions the loop below would give if each product
        // matched.
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    rows.reserve(start.size());
    for (size_t i = 0; i < start.size(); ++i)
        if (matches(start[i])) rows.push_back(static_cast<int>(i));
    return rows;
}

QStringList inventoryCategoryNames(const std::vector<Product>& products)
{
    QSet<QString> names;
    for (const Product& product : products)
        if (product.categoryName && !product.categoryName->isEmpty()) names.insert(*product.categoryName);
    return sortedDistinct(names);
}

QStringList InventoryFilter::categories(const std::vector<Product>& active) const
{
    QStringList chips{QString::fromLatin1(kAll)};
    if (!selectedParentCategory) return chips + inventoryCategoryNames(active);
    QSet<QString> subcategories;
    // Products of other categories are skipped, so a drilled-in bar offers just the subcategories
    // that occur within the parent.
    for (const Product& product : active)
        if (textOf(product.categoryName) == *selectedParentCategory && product.subcategoryName &&
            !product.subcategoryName->isEmpty())
            subcategories.insert(*product.subcategoryName);
    chips << *selectedParentCategory;
    return chips + sortedDistinct(subcategories);
}

QString InventoryFilter::iconForCategory(const QString& name) const
{
    static const std::pair<const char*, const char*> kKeywords[] = {
        {"all", "apps"},           {"meals", "restaurant"},        {"beverages", "local_drink"},
        {"appetizer", "fastfood"}, {"side dish", "lunch_dining"}, {"soups", "soup_kitchen"},
    };
    // The whole name must equal a keyword apart from case: "Meals" gives "restaurant", while "Hot
    // meals" goes on to the general icons. Keywords are tried before the drilled-in test, so a
    // subcategory named "Soups" keeps its own icon.
    const QString lower = name.toLower();
    for (const auto& [keyword, icon] : kKeywords)
        if (lower == QLatin1String(keyword)) return QString::fromLatin1(icon);
    if (selectedParentCategory && name != *selectedParentCategory && name != QLatin1String(kAll))
        return QStringLiteral("subdirectory_arrow_right");
    return QStringLiteral("category");
}

}  // namespace orvo
