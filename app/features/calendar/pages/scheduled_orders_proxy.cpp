/*
 * Turns the loaded orders into flat list rows in two stages. applyFiltersAndSort fills filtered_
 * with indices into orders_ in display order, then rebuildRows lays these out as header, order and
 * "more" rows inside a model reset. Changes of orders, status, search, sort or language run both
 * stages; grouping, folding and paging run the second alone. setNow and setMoney just store their
 * value, so they must come before the setter whose result should use them.
 */
#include "app/features/calendar/pages/scheduled_orders_proxy.h"
#include "app/l10n/calendar_locale.h"

#include "app/features/calendar/services/scheduled_order_formats.h"
#include "app/features/pos/services/scheduled_order_totals.h"
#include "app/utils/search_text.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace orvo {

ScheduledOrdersProxy::ScheduledOrdersProxy(QObject* parent) : QAbstractListModel(parent) {}

QDateTime ScheduledOrdersProxy::now() const { return fixedNow_ ? *fixedNow_ : QDateTime::currentDateTime(); }

MoneySettings ScheduledOrdersProxy::money() const { return fixedMoney_ ? *fixedMoney_ : MoneySettings::current(); }

bool ScheduledOrdersProxy::hasValidCustomer(const OrderEvent& order)
{
    return order.customer && !order.customer->name.isEmpty() && order.customer->id && !order.customer->id->isEmpty();
}

// Computed afresh with the current money settings, so the order need not be one of the loaded
// ones, unlike the cached totals_.
double ScheduledOrdersProxy::grandTotal(const OrderEvent& order) const
{
    return ScheduledOrderTotals::of(order, money()).grandTotal;
}

bool ScheduledOrdersProxy::passes(const OrderEvent& o, const QString& key, const QDateTime& at) const
{
    // Tested before the customer check below, which turns away exactly the orders this key
    // selects.
    if (key == QLatin1String("sync_issues")) return !hasValidCustomer(o);
    if (!hasValidCustomer(o)) return false;
    // A postponed order is neither open nor overdue; unless it is also cancelled or completed, it
    // shows under "all" alone.
    const bool open = !o.isCompleted && !o.isCancelled && !o.isPostponed;
    if (key == QLatin1String("all")) return true;
    if (key == QLatin1String("open")) return open;
    // Strictly before: an order due exactly at `at` is not overdue yet.
    if (key == QLatin1String("overdue")) return open && o.dateTime < at;
    if (key == QLatin1String("cancelled")) return o.isCancelled;
    if (key == QLatin1String("complete")) return o.isCompleted;
    return false;
}

// Counts over all loaded orders and ignores the search text, so a count can exceed the number of
// rows listed. The clock is read once, so every order is judged against the same moment.
int ScheduledOrdersProxy::countFor(const QString& key) const
{
    const QDateTime at = now();
    return int(std::count_if(orders_.begin(), orders_.end(), [&](const OrderEvent& o) { return passes(o, key, at); }));
}

QString ScheduledOrdersProxy::customerName(const OrderEvent& o) const
{
    return o.customer ? o.customer->name : ScheduledOrderFormats::walkInName(arabic_);
}

// The label is also the group's identity: rebuildRows merges orders with equal labels and
// collapsed_ remembers folded groups by label. Two customers with the same name therefore share
// one group, and the year in the date label keeps the same day of different years apart. A key not
// matched here groups by date.
QString ScheduledOrdersProxy::groupLabel(const OrderEvent& o) const
{
    if (groupingKey_ == QLatin1String("customer")) return customerName(o);
    if (groupingKey_ == QLatin1String("time_of_day"))
        return ScheduledOrderFormats::timeOfDayLabel(ScheduledOrderFormats::timeOfDay(o.dateTime.time().hour()), arabic_);
    // In the page's language, with the digits the rest of the page writes; Arabic as the program's other cards
    // write a day ("الجمعة، 1 يناير، 2027"), not the English order with Arabic names.
    if (arabic_) return cardDay(false, o.dateTime.date(), QStringLiteral("dddd, MMM d, yyyy"));
    return calendarLocale(true).toString(o.dateTime, QStringLiteral("ddd, MMM d, yyyy"));
}

void ScheduledOrdersProxy::setOrders(std::vector<OrderEvent> orders)
{
    orders_ = std::move(orders);
    totals_.clear();
    // One settings value serves the whole batch. totals_[i] belongs to orders_[i], so the two
    // vectors must be refilled together.
    const MoneySettings m = money();
    totals_.reserve(orders_.size());
    for (const OrderEvent& o : orders_) totals_.push_back(ScheduledOrderTotals::of(o, m).grandTotal);
    applyFiltersAndSort();
}

void ScheduledOrdersProxy::setStatusKey(const QString& key)
{
    statusKey_ = key;
    collapsed_.clear();
    applyFiltersAndSort();
}

void ScheduledOrdersProxy::setSearchQuery(const QString& query)
{
    search_ = query;
    applyFiltersAndSort();
}

void ScheduledOrdersProxy::setSort(const QString& key, bool ascending)
{
    sortKey_ = key;
    ascending_ = ascending;
    applyFiltersAndSort();
}

// Filter and sort do not depend on the grouping, so the rows alone are rebuilt and filteredChanged
// is not emitted.
void ScheduledOrdersProxy::setGroupingKey(const QString& key)
{
    groupingKey_ = key;
    collapsed_.clear();
    rebuildRows();
}

void ScheduledOrdersProxy::toggleCollapsed(const QString& label)
{
    // QSet::remove returns true when the label was there, which unfolds the group; otherwise the
    // label is inserted and the group folds.
    if (!collapsed_.remove(label)) collapsed_.insert(label);
    rebuildRows();
}

// The full pass runs because the walk-in name, which the customer sort compares, changes with the
// language.
void ScheduledOrdersProxy::setArabic(bool arabic)
{
    arabic_ = arabic;
    applyFiltersAndSort();
}

void ScheduledOrdersProxy::applyFiltersAndSort()
{
    const QDateTime at = now();
    const QString query = search_.toLower();
    filtered_.clear();
    for (int i = 0; i < int(orders_.size()); ++i) {
        const OrderEvent& o = orders_[i];
        if (!passes(o, statusKey_, at)) continue;
        if (!query.isEmpty()) {
            const bool hit = searchTextContains(o.title, query) || searchTextContains(o.id, query) ||
                             (o.customer && searchTextContains(o.customer->name, query)) ||
                             (o.customer && o.customer->phoneNumber &&
                              searchTextContains(*o.customer->phoneNumber, query));
            if (!hit) continue;
        }
        filtered_.push_back(i);
    }
    // Keys computed once, not per comparison.
    std::vector<QString> names;
    if (sortKey_ == QLatin1String("customer")) {
        // Sized for all orders, since the comparison looks names up by order index; the slots of
        // filtered-out orders stay empty and are never read.
        names.resize(orders_.size());
        for (int i : filtered_) names[i] = customerName(orders_[i]);
    }
    const auto less = [&](int a, int b) {
        if (sortKey_ == QLatin1String("customer")) return names[a] < names[b];
        if (sortKey_ == QLatin1String("total")) return totals_[a] < totals_[b];
        return orders_[a].dateTime < orders_[b].dateTime;
    };
    // Descending swaps the arguments rather than negating the result: a negated "less" would be
    // true for equal keys, which std::stable_sort does not allow. Ties thus keep their loaded
    // order in both directions.
    if (ascending_) std::stable_sort(filtered_.begin(), filtered_.end(), less);
    else std::stable_sort(filtered_.begin(), filtered_.end(), [&](int a, int b) { return less(b, a); });
    // Every new filter or sort starts again at the first page: 100 matches give a window of 40, 25
    // matches give 25.
    displayed_ = std::min<int>(kFirstPage, int(filtered_.size()));
    rebuildRows();
    emit filteredChanged();
}

void ScheduledOrdersProxy::rebuildRows()
{
    beginResetModel();
    rows_.clear();
    groups_.clear();
    groupMembers_.clear();
    if (groupingKey_ == QLatin1String("none")) {
        for (int i = 0; i < displayed_; ++i) rows_.push_back(Row{Kind::order, filtered_[i], -1});
    } else {
        // Maps a label to its index in groups_. A group is created on meeting its first order, so
        // none is empty and firstTime may call front() below. Counts and totals take in all
        // filtered orders, also those beyond the window.
        QHash<QString, int> at;
        for (int i : filtered_) {
            const QString label = groupLabel(orders_[i]);
            auto it = at.find(label);
            if (it == at.end()) {
                it = at.insert(label, int(groups_.size()));
                groups_.push_back(Group{label, 0, 0.0});
                groupMembers_.emplace_back();
            }
            Group& g = groups_[*it];
            ++g.count;
            g.total += totals_[i];
            groupMembers_[*it].push_back(i);
        }
        // The display order is a sorted list of group indices; groups_ itself stays put, so the
        // indices into it and groupMembers_ keep matching.
        std::vector<int> order(groups_.size());
        for (int i = 0; i < int(order.size()); ++i) order[i] = i;
        const auto firstTime = [&](int g) { return orders_[groupMembers_[g].front()].dateTime; };
        if (groupingKey_ == QLatin1String("customer")) {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return groups_[a].label < groups_[b].label; });
        } else if (groupingKey_ == QLatin1String("time_of_day")) {
            // Morning, afternoon, evening, night, whatever the direction.
            const auto rank = [&](int g) { return int(ScheduledOrderFormats::timeOfDay(firstTime(g).time().hour())); };
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
        } else {
            // Days follow the sort direction even when the orders are sorted by customer or total;
            // that sort then shows within each day.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return ascending_ ? firstTime(a).date() < firstTime(b).date() : firstTime(a).date() > firstTime(b).date();
            });
        }
        // The window counts orders, not headers. With 40 displayed and groups of 25, 10 and 30,
        // the budget falls to 15, then 5, and the last group shows 5 of its 30 under a header that
        // still counts 30.
        int budget = displayed_;
        for (int g : order) {
            if (budget < 1) break;
            rows_.push_back(Row{Kind::header, -1, g});
            // A folded group keeps its header and takes nothing from the budget, leaving it to the
            // groups after it.
            if (collapsed_.contains(groups_[g].label)) continue;
            const int shown = std::min<int>(budget, int(groupMembers_[g].size()));
            for (int k = 0; k < shown; ++k) rows_.push_back(Row{Kind::order, groupMembers_[g][k], g});
            budget -= shown;
        }
    }
    if (displayed_ < int(filtered_.size())) rows_.push_back(Row{Kind::more, -1, -1});
    endResetModel();
}

int ScheduledOrdersProxy::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

// Null for header and "more" rows as well as invalid indices. The pointer goes into orders_, so it
// must not be kept across setOrders.
const OrderEvent* ScheduledOrdersProxy::orderAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= int(rows_.size())) return nullptr;
    const Row& r = rows_[index.row()];
    return r.kind == Kind::order ? &orders_[r.order] : nullptr;
}

QVariant ScheduledOrdersProxy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& r = rows_[index.row()];
    switch (role) {
    case KindRole: return int(r.kind);
    case OrderIndexRole: return r.order;
    // Order rows carry their group too, so the group roles answer for them as for the header; with
    // no group they give an empty label and zeros.
    case GroupLabelRole: return r.group >= 0 ? groups_[r.group].label : QString();
    case GroupCountRole: return r.group >= 0 ? groups_[r.group].count : 0;
    case GroupTotalRole: return r.group >= 0 ? groups_[r.group].total : 0.0;
    case CollapsedRole: return r.group >= 0 && collapsed_.contains(groups_[r.group].label);
    case Qt::DisplayRole:
        if (r.kind == Kind::order) return orders_[r.order].title;
        if (r.kind == Kind::header) return groups_[r.group].label;
        return {};
    default: return {};
    }
}

bool ScheduledOrdersProxy::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && displayed_ < int(filtered_.size());
}

void ScheduledOrdersProxy::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    // Capped at the matches: with 50, the window goes from 40 to 50, not 60, and the "more" row
    // disappears.
    displayed_ = std::min<int>(displayed_ + kPageStep, int(filtered_.size()));
    rebuildRows();
}

}  // namespace orvo

#include "moc_scheduled_orders_proxy.cpp"
