/*
 * Turns an index, a query and stock figures into the flat rows the view paints. Data flows one
 * way: filtered_ and stock_ feed regroup(), which fills groups_, and rebuildRows() then lays out
 * rows_ from those, so a change must run the later stages in that order. Matches arrive either
 * with a load through setPrepared() or from a worker search through showMatches(). Two serials,
 * searchSerial_ for the newest search and shownSerial_ for the one on screen, tell whether a
 * search is pending and let late results be dropped.
 */
#include "app/features/warehouse/models/warehouse_stock_list_model.h"

#include "app/l10n/program_language.h"
#include "base/workers/worker_pool.h"

#include <QFutureWatcher>
#include <QLocale>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace orvo {

// Static and free of model members, so it can run on a worker while the UI thread uses the model.
WarehouseStockListModel::Prepared WarehouseStockListModel::prepare(std::shared_ptr<const WarehouseStockIndex> index,
                                                                   const QString& query,
                                                                   const QHash<QString, qint64>& stock)
{
    Prepared out;
    out.query = query;
    out.filtered = index->filter(query);
    // Stock products without a figure in `stock` count as 0.
    out.stock.resize(static_cast<size_t>(index->size()), 0);
    for (auto it = stock.cbegin(); it != stock.cend(); ++it) {
        const int position = index->positionOf(it.key());
        // Ids that are not stock products have position -1 and are left out.
        if (position >= 0) out.stock[static_cast<size_t>(position)] = it.value();
    }
    out.totalUsd = totalOf(*index, out.filtered, out.stock);
    // Moved only now, because the total above still reads the index.
    out.index = std::move(index);
    return out;
}

// Sums figure times cost over the matches: 3 at 2.5 and -1 at 4 give 3.5, so negative stock lowers
// the total.
double WarehouseStockListModel::totalOf(const WarehouseStockIndex& index, const std::vector<int>& filtered,
                                        const std::vector<qint64>& stock)
{
    double total = 0.0;
    for (int position : filtered) {
        const qint64 figure = static_cast<size_t>(position) < stock.size() ? stock[static_cast<size_t>(position)] : 0;
        total += static_cast<double>(figure) * index.product(position).cost;
    }
    return total;
}

void WarehouseStockListModel::setPrepared(Prepared prepared, int pages)
{
    // The replaced index is kept in hand so that its release can be moved off this thread below.
    std::shared_ptr<const WarehouseStockIndex> old = std::exchange(index_, std::move(prepared.index));
    filtered_ = std::move(prepared.filtered);
    stock_ = std::move(prepared.stock);
    totalUsd_ = prepared.totalUsd;
    pages_ = std::max(0, pages);
    shownQuery_ = prepared.query;
    // A search of the replaced list is of no use any more.
    shownSerial_ = ++searchSerial_;
    regroup();
    rebuildRows();
    // Typed while the load ran: its matches are of an older text.
    if (prepared.query != query_) startSearch();
    // The last hold on a replaced list frees 20,000 products: not on this thread.
    if (old && old != index_ && old.use_count() == 1) {
        orvo::workerPool()->start([old = std::move(old)]() mutable { old.reset(); });
    }
}

qint64 WarehouseStockListModel::stockOf(const Product& product) const
{
    return index_ ? stockAtPosition(index_->positionOf(product.id)) : 0;
}

void WarehouseStockListModel::setSearchQuery(const QString& query)
{
    // Normalized before comparing, so "Tea " after "tea" starts no new search.
    const QString q = WarehouseStockIndex::normalizedQuery(query);
    if (q == query_) return;
    query_ = q;
    startSearch();
}

void WarehouseStockListModel::startSearch()
{
    // Raised first, which makes isSearching() true and any search still running stale.
    const quint64 serial = ++searchSerial_;
    // Without a list the empty result is shown at once, and `searched` is emitted before this
    // returns.
    if (!index_) return showMatches({});
    auto* watcher = new QFutureWatcher<std::vector<int>>(this);
    // Connected before setFuture(), so that a quick finish is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, serial, index = index_] {
        watcher->deleteLater();
        // A later keystroke or another list made these matches stale.
        if (serial != searchSerial_ || index != index_) return;
        showMatches(watcher->future().takeResult());
    });
    // Typing on only narrows: look again only at what matched before.
    const bool narrowing = !shownQuery_.isEmpty() && query_.startsWith(shownQuery_);
    // The worker gets its own copies of the query and matches, since the members may change
    // meanwhile. Narrowing is sound because filtered_ holds the matches of shownQuery_: going from
    // "te" to "tea", any text that contains "tea" was already among them.
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(),
        [index = index_, query = query_, from = narrowing ? filtered_ : std::vector<int>(), narrowing] {
            return narrowing ? index->narrow(from, query) : index->filter(query);
        }));
}

void WarehouseStockListModel::showMatches(std::vector<int> matches)
{
    filtered_ = std::move(matches);
    // query_ is still the text searched for, as results of older serials never get here.
    shownQuery_ = query_;
    shownSerial_ = searchSerial_;
    totalUsd_ = index_ ? totalOf(*index_, filtered_, stock_) : 0.0;
    // A new result starts again at its first page; no matches means no pages.
    pages_ = filtered_.empty() ? 0 : 1;
    regroup();
    rebuildRows();
    emit searched();
}

void WarehouseStockListModel::setGrouped(bool grouped)
{
    grouped_ = grouped;
    collapsed_.clear();
    regroup();
    if (grouped_) {
        // The keys to fold come from groups_, hence the regroup() before this.
        for (const Group& g : groups_) collapsed_.insert(g.key);
    }
    rebuildRows();
}

void WarehouseStockListModel::setUncategorizedLabel(const QString& label)
{
    if (label == uncategorized_) return;
    uncategorized_ = label;
    regroup();
    rebuildRows();
}

void WarehouseStockListModel::toggleGroup(const QString& key)
{
    // remove() returns false when the key was not folded, and the key is then added.
    if (!collapsed_.remove(key)) collapsed_.insert(key);
    rebuildRows();
}

void WarehouseStockListModel::setPages(int pages)
{
    // Only the lower end is clamped here; displayedCount() limits the upper end to the matches.
    pages_ = std::max(0, pages);
    rebuildRows();
}

void WarehouseStockListModel::setLoadingMore(bool loadingMore)
{
    if (loadingMore == loadingMore_) return;
    loadingMore_ = loadingMore;
    rebuildRows();
}

int WarehouseStockListModel::displayedCount() const
{
    // With 70 matches, 2 pages show 60 and 3 pages show 70.
    return std::min(pages_ * kPageSize, filteredCount());
}

QStringList WarehouseStockListModel::displayedIds() const
{
    QStringList ids;
    for (int i = 0; i < displayedCount(); ++i) ids << filteredProduct(i).id;
    return ids;
}

QStringList WarehouseStockListModel::idsOfPage(int page) const
{
    QStringList ids;
    // Pages count from 0: with 70 matches, page 2 gives matches 60 to 69, and page 3 starts at 90,
    // past the end, so it is empty.
    const int end = std::min((page + 1) * kPageSize, filteredCount());
    for (int i = page * kPageSize; i < end; ++i) ids << filteredProduct(i).id;
    return ids;
}

int WarehouseStockListModel::headerRowOf(int row) const
{
    if (!grouped_ || row < 0 || row >= static_cast<int>(headerOfRow_.size())) return -1;
    return headerOfRow_[static_cast<size_t>(row)];
}

QString WarehouseStockListModel::formatNumber(qint64 value)
{
    // Fixed to English, so digits and separators do not follow the system language: 1234567 reads
    // 1,234,567.
    return QLocale(QLocale::English).toString(value);
}

// Rebuilds the groups and their totals from filtered_ and stock_, so both must be current before
// the call.
void WarehouseStockListModel::regroup()
{
    groups_.clear();
    if (!grouped_ || !index_) return;
    // Walks the index's order by name, so each group comes out sorted.
    std::vector<int> matchOf(static_cast<size_t>(index_->size()), -1);
    // The inverse of filtered_: from an index position to its match number, with -1 for products
    // the search left out.
    for (int i = 0; i < filteredCount(); ++i) matchOf[static_cast<size_t>(filtered_[static_cast<size_t>(i)])] = i;
    const QStringList& categories = index_->categories();
    const int uncategorized = static_cast<int>(categories.size());
    // A category named like the label shares its group.
    const int named = static_cast<int>(categories.indexOf(uncategorized_));
    // One list per category plus a last one for products without: two categories use 0 and 1, and
    // 2 is the uncategorized list.
    std::vector<std::vector<int>> members(static_cast<size_t>(uncategorized) + 1);
    for (int position : index_->byName()) {
        const int match = matchOf[static_cast<size_t>(position)];
        if (match < 0) continue;
        const int category = index_->categoryOf(position);
        const bool none = category < 0 || category == named;
        members[static_cast<size_t>(none ? uncategorized : category)].push_back(match);
    }
    for (int g = 0; g <= uncategorized; ++g) {
        auto& list = members[static_cast<size_t>(g)];
        // Categories without a match get no header.
        if (list.empty()) continue;
        Group group{g == uncategorized ? uncategorized_ : categories[g], std::move(list), 0, 0.0};
        for (int i : group.products) {
            group.stock += stockAt(i);
            group.valueUsd += valueAt(i);
        }
        groups_.push_back(std::move(group));
    }
}

// Lays out the rows afresh in a full reset; headerOfRow_ is filled in step with rows_ when grouped
// and stays empty otherwise.
void WarehouseStockListModel::rebuildRows()
{
    beginResetModel();
    rows_.clear();
    headerOfRow_.clear();
    if (grouped_) {
        for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
            const int header = static_cast<int>(rows_.size());
            rows_.push_back({RowKind::header, -1, g});
            headerOfRow_.push_back(header);
            // A folded group adds its header only: A folded and B open with two products give
            // headerOfRow_ {0, 1, 1, 1}.
            if (collapsed_.contains(groups_[static_cast<size_t>(g)].key)) continue;
            for (int p : groups_[static_cast<size_t>(g)].products) {
                rows_.push_back({RowKind::product, p, g});
                headerOfRow_.push_back(header);
            }
        }
    } else {
        // Paging and the loading row apply only to the ungrouped list; groups list all their
        // matches.
        const int shown = displayedCount();
        for (int i = 0; i < shown; ++i) rows_.push_back({RowKind::product, i, -1});
        if (loadingMore_) rows_.push_back({RowKind::loadingMore, -1, -1});
    }
    endResetModel();
}

int WarehouseStockListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant WarehouseStockListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& r = rowAt(index.row());
    if (role == Qt::AccessibleDescriptionRole) {
        // What the painted card shows beside the name, read with it.
        if (r.kind == RowKind::loadingMore) return {};
        // A header reads out the stock of its whole group, folded or not.
        const qint64 stock = r.kind == RowKind::header ? groups_[static_cast<size_t>(r.group)].stock
                                                       : stockOf(filteredProduct(r.product));
        return inProgramLanguage("Stock: %1", "المخزون: %1").arg(stock);
    }
    if (role != Qt::DisplayRole) return {};
    if (r.kind == RowKind::header) return groups_[static_cast<size_t>(r.group)].key;
    if (r.kind == RowKind::product) return filteredProduct(r.product).name;
    return {};
}

}  // namespace orvo

#include "moc_warehouse_stock_list_model.cpp"
