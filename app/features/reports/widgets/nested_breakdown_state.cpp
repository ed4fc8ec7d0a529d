/*
 * Builds the text keys under which the drill-down files its open items, running requests and
 * received lists, looks up the first level by them, and gives the groupings on offer their order,
 * names and icons. Each deeper key is the key of the level above with more appended, so code that
 * writes to the public maps must take its keys from these same functions. The lookups leave the
 * state unchanged.
 */
#include "app/features/reports/widgets/nested_breakdown_state.h"

namespace orvo {

namespace {

constexpr ReportGroupBy kAllGroupings[] = {ReportGroupBy::date,     ReportGroupBy::product,       ReportGroupBy::contact,
                                           ReportGroupBy::category, ReportGroupBy::paymentMethod, ReportGroupBy::orderType,
                                           ReportGroupBy::order};

}  // namespace

QString NestedBreakdownState::expandedItemKey(ReportGroupBy groupBy, const QString& value)
{
    return reportGroupByName(groupBy) + QLatin1Char('_') + value;
}

// The second grouping is part of the key, so the lists of one item by date and by customer are
// kept side by side.
QString NestedBreakdownState::nestedCacheKey(ReportGroupBy groupBy, const QString& value, ReportGroupBy second)
{
    return expandedItemKey(groupBy, value) + QLatin1Char('_') + reportGroupByName(second);
}

QString NestedBreakdownState::nestedItemKey(ReportGroupBy groupBy, const QString& value, const QString& itemKey)
{
    return expandedItemKey(groupBy, value) + QLatin1Char('/') + itemKey;
}

// Expects a finished key from nestedItemKey(). A bare item key would lose the report item above
// it, and the same day under two products would share one list.
QString NestedBreakdownState::nestedNestedCacheKey(const QString& nestedItemKey, ReportGroupBy third)
{
    return nestedItemKey + QLatin1Char('_') + reportGroupByName(third);
}

bool NestedBreakdownState::isItemExpanded(ReportGroupBy groupBy, const QString& value) const
{
    return expandedItems.contains(expandedItemKey(groupBy, value));
}

// Empty means the item is closed: the entry that marks it open also holds the grouping it is open
// by.
std::optional<ReportGroupBy> NestedBreakdownState::selectedSecondary(ReportGroupBy groupBy, const QString& value) const
{
    const auto it = expandedItems.constFind(expandedItemKey(groupBy, value));
    if (it == expandedItems.cend()) return std::nullopt;
    return *it;
}

bool NestedBreakdownState::isNestedLoading(ReportGroupBy groupBy, const QString& value) const
{
    return nestedLoading.value(expandedItemKey(groupBy, value), false);
}

// Null means no list is held, a pointer to an empty vector that one came back empty. The pointer
// goes into the cache and holds only until nestedBreakdownCache is next changed.
const std::vector<NestedBreakdownItem>* NestedBreakdownState::nestedBreakdown(ReportGroupBy groupBy,
                                                                              const QString& value,
                                                                              ReportGroupBy second) const
{
    const auto it = nestedBreakdownCache.constFind(nestedCacheKey(groupBy, value, second));
    return it == nestedBreakdownCache.cend() ? nullptr : &*it;
}

// Keeps the order of kAllGroupings: for date it leaves six, product first.
std::vector<ReportGroupBy> NestedBreakdownState::secondaryOptions(ReportGroupBy own)
{
    std::vector<ReportGroupBy> options;
    for (ReportGroupBy g : kAllGroupings) {
        if (g != own) options.push_back(g);
    }
    return options;
}

std::vector<ReportGroupBy> NestedBreakdownState::nestedSecondaryOptions(ReportGroupBy own)
{
    if (own == ReportGroupBy::order) return {ReportGroupBy::product, ReportGroupBy::category};
    return secondaryOptions(own);
}

QString NestedBreakdownState::displayName(ReportGroupBy groupBy, bool english)
{
    const auto pick = [english](const char* en, const char* ar) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(ar);
    };
    switch (groupBy) {
    case ReportGroupBy::date: return pick("Date", "التاريخ");
    case ReportGroupBy::product: return pick("Products", "المنتجات");
    case ReportGroupBy::contact: return pick("Customer", "العميل");
    case ReportGroupBy::category: return pick("Category", "الفئة");
    case ReportGroupBy::paymentMethod: return pick("Payment Methods", "طرق الدفع");
    case ReportGroupBy::orderType: return pick("Type", "النوع");
    // Leaves the switch for the return below, which also serves a value outside the enumerators.
    case ReportGroupBy::order: break;
    }
    return pick("Orders", "الطلبات");
}

char16_t NestedBreakdownState::icon(ReportGroupBy groupBy)
{
    switch (groupBy) {
    case ReportGroupBy::date: return 0xe916;           // calendar_today
    case ReportGroupBy::product: return 0xe1a1;        // inventory_2
    case ReportGroupBy::contact: return 0xe7ff;        // person_outline
    case ReportGroupBy::category: return 0xe574;       // category
    case ReportGroupBy::paymentMethod: return 0xe870;  // credit_card
    case ReportGroupBy::orderType: return 0xef6e;      // receipt_long
    case ReportGroupBy::order: break;
    }
    return 0xe8b0;  // receipt
}

}  // namespace orvo
