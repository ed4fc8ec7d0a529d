/*
 * Narrows and arranges lists that are already loaded, without reading the database. Subscriptions
 * pass through filteredSubscriptions first and its result goes on to grouped; both hand out
 * pointers into the caller's list, so that list must stay alive and unchanged while the groups are
 * in use.
 */
#include "app/features/recurring/services/recurring_page_filters.h"

#include "app/features/recurring/services/recurrence_period.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace orvo {

std::vector<Product> RecurringPageFilters::filteredProducts(const std::vector<Product>& products,
                                                            const QString& status, const QString& query)
{
    std::vector<Product> out;
    for (const Product& p : products) {
        if (status == QLatin1String("active") && !p.isActive) continue;
        if (status == QLatin1String("inactive") && p.isActive) continue;
        // Only the name and barcode are lowered here, so a query with a capital letter would match
        // nothing.
        if (!query.isEmpty() && !p.name.toLower().contains(query) &&
            !p.barcode.value_or(QString()).toLower().contains(query))
            continue;
        out.push_back(p);
    }
    return out;
}

// First and last name are joined before the search, so "sam lee" finds a student by both.
QString RecurringPageFilters::studentName(const SubscriptionWithDetails& entry)
{
    if (!entry.student) return {};
    return entry.student->firstName + QLatin1Char(' ') + entry.student->lastName;
}

std::vector<const SubscriptionWithDetails*> RecurringPageFilters::filteredSubscriptions(
    const std::vector<SubscriptionWithDetails>& subscriptions, const QString& status, const QString& query)
{
    std::vector<const SubscriptionWithDetails*> out;
    for (const auto& d : subscriptions) {
        if (!query.isEmpty() && !d.customer.name.toLower().contains(query) &&
            !d.product.name.toLower().contains(query) && !studentName(d).toLower().contains(query))
            continue;
        // The stored flag decides: an expired or paused one still counts as active.
        if (status == QLatin1String("active") && !d.subscription.isActive) continue;
        // Any status other than the two words passes both tests and keeps every entry.
        if (status == QLatin1String("inactive") && d.subscription.isActive) continue;
        out.push_back(&d);
    }
    return out;
}

// Keys are shown names, so two services with the same name share a group. A plan key is text,
// which puts "10 months" before "2 months".
QString RecurringPageFilters::groupKey(const SubscriptionWithDetails& entry, const QString& groupBy)
{
    if (groupBy == QLatin1String("service")) return entry.product.name;
    if (groupBy == QLatin1String("customer")) return entry.customer.name;
    if (groupBy == QLatin1String("plan")) {
        if (!entry.recurringPrice) return QStringLiteral("No Plan");
        return RecurrencePeriod::formatPeriod(entry.recurringPrice->periodValue, entry.recurringPrice->periodUnit);
    }
    return {};
}

std::vector<SubscriptionGroup> RecurringPageFilters::grouped(const std::vector<const SubscriptionWithDetails*>& entries,
                                                             const QString& groupBy)
{
    // QString's operator< compares code units: digits, capitals, small letters.
    std::map<QString, std::vector<const SubscriptionWithDetails*>> groups;
    const bool none = groupBy != QLatin1String("service") && groupBy != QLatin1String("plan") &&
                      groupBy != QLatin1String("customer");
    // This gives one group even for an empty list, whereas a real grouping of an empty list gives
    // no groups.
    if (none) return {SubscriptionGroup{QString(), entries}};
    for (const auto* entry : entries) groups[groupKey(*entry, groupBy)].push_back(entry);
    std::vector<SubscriptionGroup> out;
    out.reserve(groups.size());
    for (auto& [key, list] : groups) out.push_back({key, std::move(list)});
    return out;
}

// The phone is compared without lowering it, which makes no difference to digits.
bool RecurringPageFilters::customerMatches(const Contact& contact, const QString& text)
{
    if (text.isEmpty()) return true;
    const QString query = text.toLower();
    return contact.name.toLower().contains(query) || contact.phoneNumber.value_or(QString()).contains(query) ||
           contact.username.value_or(QString()).toLower().contains(query);
}

// Example: 900 wide starts at ceil(900 / 212) = 5 columns, but the cards would be (900 - 48) / 5 =
// 170.4, below the minimum of 200. Four columns give (900 - 36) / 4 = 216, which is kept. A single
// column is accepted however narrow it is.
std::pair<int, double> RecurringPageFilters::gridColumns(double width)
{
    int count = std::max(1, int(std::ceil(width / kCardTarget)));
    auto cardWidth = [&](int n) { return (width - (n - 1) * kCardSpacing) / n; };
    while (count > 1 && cardWidth(count) < kCardMinimum) --count;
    return {count, cardWidth(count)};
}

}  // namespace orvo
